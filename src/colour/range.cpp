#include "colour/range.h"

#include <cstdlib>

#include "colour/colour_text.h"

static const char form[] = "give H1-H2,S1-S2,V1-V2: hue in degrees 0-360, saturation and value in percent 0-100";

// One "a-b" band within 0..max.
static bool band(const std::string& t, double max, double* a, double* b)
{
    size_t dash = t.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == t.size()) return false;
    std::string sa = t.substr(0, dash), sb = t.substr(dash + 1);
    for (const std::string* s : {&sa, &sb}) {
        if (s->size() > 12 || s->find_first_not_of("0123456789.") != std::string::npos) return false;
        if (s->find('.') != s->rfind('.') || *s == ".") return false;
    }
    *a = strtod(sa.c_str(), nullptr);
    *b = strtod(sb.c_str(), nullptr);
    return *a <= max && *b <= max;
}

bool parse_range(const std::string& text, HsvRange* r, std::string* error)
{
    std::string t;
    for (char ch : text)
        if (ch != ' ' && ch != '\t') t += ch;
    size_t c1 = t.find(','), c2 = c1 == std::string::npos ? c1 : t.find(',', c1 + 1);
    bool ok = c2 != std::string::npos && t.find(',', c2 + 1) == std::string::npos &&
              band(t.substr(0, c1), 360, &r->h1, &r->h2) &&
              band(t.substr(c1 + 1, c2 - c1 - 1), 100, &r->s1, &r->s2) &&
              band(t.substr(c2 + 1), 100, &r->v1, &r->v2);
    if (ok && (r->s1 > r->s2 || r->v1 > r->v2)) {
        *error = "'" + printable(text) + "': a saturation or value band runs backwards; " + form;
        return false;
    }
    if (!ok) *error = "'" + printable(text) + "' is not a range: " + form;
    return ok;
}

bool in_range(const HsvRange& r, double h, double s, double v)
{
    bool hue = r.h1 <= r.h2 ? h >= r.h1 && h <= r.h2 : h >= r.h1 || h <= r.h2;
    double sp = s * 100.0, vp = v * 100.0;
    return hue && sp >= r.s1 && sp <= r.s2 && vp >= r.v1 && vp <= r.v2;
}
