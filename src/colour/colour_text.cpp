/*
 * Turns a colour as written into a Colour. parse_colour trims and lowercases the text, then
 * chooses one form: '#' for hex, a '(' for rgb() or hsv(), whose three numbers read_parts reads,
 * and otherwise a CSS name found by binary search in the sorted name table. Every failure goes
 * through refuse, which builds the one message that names the text and lists the accepted forms.
 * Levels come in through from_levels, which fills both the HSV and the RGB fields; hsv() works
 * from HSV to RGB instead.
 */
#include "colour/colour_text.h"

#include <cmath>
#include <cstring>

#include "colour/colour_names.h"
#include "colour/conversion.h"
#include "colour/printable.h"

static const char accepted[] =
    "give #rgb, #rrggbb, rgb(R, G, B) with R, G, B 0-255, hsv(H, S%, V%) with H 0-360 and "
    "S, V 0-100, or a CSS colour name";

static bool refuse(const std::string& text, const std::string& why, std::string* error)
{
    *error = "'" + printable(text) + "' is not a colour" + (why.empty() ? "" : " (" + why + ")") +
             ": " + accepted;
    return false;
}

static bool space(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

static int hex_digit(char ch)
{
    // Only lowercase digits are needed: parse_colour lowercases the text first.
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

static void from_levels(int r, int g, int b, Colour* c)
{
    rgb_to_hsv(r, g, b, &c->h, &c->s, &c->v);
    c->r = r / 255.0;
    c->g = g / 255.0;
    c->b = b / 255.0;
}

// The parts of "name(a, b, c)": up to three numbers, each a run of digits with
// at most one decimal point, with an optional '%' after it.
struct Parts {
    int n = 0;
    double value[3];
    bool whole[3], percent[3];
};

static bool read_parts(const std::string& t, size_t at, Parts* p, std::string* why)
{
    size_t i = at;
    for (;;) {
        while (i < t.size() && space(t[i])) i++;
        size_t start = i;
        bool point = false;
        // A second '.' stops the run and is then refused as an unexpected character: "1.2.3" gives
        // "unexpected '.'".
        while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || (t[i] == '.' && !point))) {
            if (t[i] == '.') point = true;
            i++;
        }
        std::string num = t.substr(start, i - start);
        // A sign is not a digit, so "-5" ends up here with "expected a number".
        if (num.empty() || num == ".") {
            *why = "expected a number";
            return false;
        }
        // Checked only once a fourth number has been read, so three numbers pass.
        if (p->n == 3) {
            *why = "more than three numbers";
            return false;
        }
        if (num.size() > 12) {
            *why = "number too long";
            return false;
        }
        p->value[p->n] = strtod(num.c_str(), nullptr);
        // whole marks a number written without a point; rgb() needs it.
        p->whole[p->n] = !point;
        while (i < t.size() && space(t[i])) i++;
        p->percent[p->n] = i < t.size() && t[i] == '%';
        if (p->percent[p->n]) i++;
        p->n++;
        while (i < t.size() && space(t[i])) i++;
        if (i < t.size() && t[i] == ',') {
            i++;
            continue;
        }
        if (i < t.size() && t[i] == ')') {
            i++;
            break;
        }
        *why = i < t.size() ? "unexpected '" + printable(std::string(1, t[i])) + "'" : "missing ')'";
        return false;
    }
    while (i < t.size() && space(t[i])) i++;
    // Only blanks may follow ')'.
    if (i != t.size()) {
        *why = "text after ')'";
        return false;
    }
    if (p->n != 3) {
        *why = "needs three numbers";
        return false;
    }
    return true;
}

static bool parse_rgb(const std::string& text, const std::string& t, size_t at, Colour* c,
                      std::string* error)
{
    Parts p;
    std::string why;
    if (!read_parts(t, at, &p, &why)) return refuse(text, why, error);
    int l[3];
    for (int i = 0; i < 3; i++) {
        // Refuses "1.0" and "50%" as levels, even when the value would be in range.
        if (!p.whole[i] || p.percent[i]) return refuse(text, "rgb() takes whole numbers 0-255", error);
        if (p.value[i] > 255) return refuse(text, "a level above 255", error);
        // No sign can be read, so the value is 0..255 and the cast keeps it as written.
        l[i] = (int)p.value[i];
    }
    from_levels(l[0], l[1], l[2], c);
    return true;
}

static bool parse_hsv(const std::string& text, const std::string& t, size_t at, Colour* c,
                      std::string* error)
{
    Parts p;
    std::string why;
    if (!read_parts(t, at, &p, &why)) return refuse(text, why, error);
    if (p.percent[0]) return refuse(text, "the hue is in degrees, without '%'", error);
    if (!p.percent[1] || !p.percent[2]) return refuse(text, "saturation and value need '%'", error);
    if (p.value[0] > 360) return refuse(text, "the hue is above 360", error);
    if (p.value[1] > 100 || p.value[2] > 100) return refuse(text, "a percentage above 100", error);
    // 360 is the same hue as 0, which keeps h in [0, 360).
    c->h = p.value[0] == 360 ? 0.0 : p.value[0];
    c->s = p.value[1] / 100.0;
    c->v = p.value[2] / 100.0;
    // RGB comes from the given HSV exactly, without rounding to 8-bit levels.
    hsv_to_rgb(c->h, c->s, c->v, &c->r, &c->g, &c->b);
    return true;
}

bool parse_colour(const std::string& text, Colour* c, std::string* error)
{
    // The length counts surrounding blanks too, and the message shows only the first 20
    // characters.
    if ((int)text.size() > colour_text_max)
        return refuse(text.substr(0, 20) + "...", "longer than " + std::to_string(colour_text_max) + " characters", error);
    std::string t;
    size_t a = 0, b = text.size();
    while (a < b && space(text[a])) a++;
    while (b > a && space(text[b - 1])) b--;
    // Only ASCII A-Z are lowered (+32); other bytes pass unchanged.
    for (size_t i = a; i < b; i++) t += (text[i] >= 'A' && text[i] <= 'Z') ? (char)(text[i] + 32) : text[i];
    if (t.empty()) return refuse(text, "empty", error);

    if (t[0] == '#') {
        size_t n = t.size() - 1;
        int d[6];
        if (n != 3 && n != 6) return refuse(text, "a hex colour has 3 or 6 digits", error);
        for (size_t i = 0; i < n; i++)
            if ((d[i] = hex_digit(t[i + 1])) < 0) return refuse(text, "not a hex digit", error);
        // A #rgb digit repeats itself: 'f' gives 15 * 17 = 255 and '8' gives 136.
        if (n == 3)
            from_levels(d[0] * 17, d[1] * 17, d[2] * 17, c);
        else
            from_levels(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], c);
        return true;
    }
    size_t open = t.find('(');
    if (open != std::string::npos) {
        std::string fn = t.substr(0, open);
        while (!fn.empty() && space(fn.back())) fn.pop_back();
        if (fn == "rgb") return parse_rgb(text, t, open + 1, c, error);
        if (fn == "hsv") return parse_hsv(text, t, open + 1, c, error);
        return refuse(text, "", error);
    }
    std::string name;
    // Blanks are dropped anywhere in a name, so "light blue" matches lightblue.
    for (char ch : t)
        if (!space(ch)) name += ch;
    // The binary search relies on colour_names being sorted in strcmp order.
    int lo = 0, hi = colour_name_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int cmp = strcmp(name.c_str(), colour_names[mid].name);
        if (cmp == 0) {
            from_levels(colour_names[mid].r, colour_names[mid].g, colour_names[mid].b, c);
            return true;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return refuse(text, "", error);
}
