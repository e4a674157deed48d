// The range: set from text or moved end by end by the sliders, in the units
// chosen, with the tolerance a fit widens it by; ranges fitted to picked
// colours. Each change writes the record (record.cpp) the page reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colour/fit.h"
#include "colour/range.h"
#include "colour/separate.h"
#include "controls/shell.h"
#include "scene/range_shape.h"
#include "web/web.h"

PageRange page_range;

void set_range(const HsvRange& r)
{
    page_range.range = r;
    range_shape = range_in_degrees(r);
    page_range.set = range_shown = true;
    range_to_cloud();
    ask_frame();
}

void apply_range(const HsvRange* r, const std::string& text)
{
    if (!r) {
        page_range.set = range_shown = false;
        range_to_cloud();
        ask_frame();
        record_ends_full();
    } else {
        set_range(*r);
        record_ends(*r);
    }
    record_text(text);
    class_follow_range(text);
    fill_record();
}

// Sets the range to text, H1-H2,S1-S2,V1-V2 in the units, or clears it
// (''). Returns false, with the parser's reason in text() and the range
// and the record as they were, where it is none.
static bool range_from_text(const std::string& text)
{
    if (text.empty()) {
        apply_range(nullptr, text);
        return true;
    }
    HsvRange r;
    std::string error;
    if (!parse_range(text, page_range.units, &r, &error)) {
        put_text(error);
        return false;
    }
    apply_range(&r, text);
    return true;
}

// Sets the range to the first n bytes of text() as H1-H2,S1-S2,V1-V2, or
// clears it (n 0). Returns 1, or 0 with the parser's reason in text() and
// the range unchanged. The solid shows it as a shape, with a picture or
// without; with one, its colours outside are dimmed. The record follows.
EXPORT("range") int web_range(int n)
{
    return range_from_text(text_arg(n)) ? 1 : 0;
}

// The fewest significant digits that read back as x, positional from 1e-6
// to 1e21, else as d.ddde-n.
std::string number_text(double x)
{
    if (x == 0) return "0";
    const std::string sign = x < 0 ? "-" : "";
    const double a = x < 0 ? -x : x;
    char e_form[40];
    for (int p = 1; p <= 17; p++) {
        snprintf(e_form, sizeof e_form, "%.*e", p - 1, a);
        if (strtod(e_form, nullptr) == a) break;
    }
    std::string digits;
    const char* c = e_form;
    for (; *c && *c != 'e'; c++)
        if (*c != '.') digits += *c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int k = int(digits.size()), n = atoi(c + 1) + 1;  // x = 0.digits * 10^n
    if (k <= n && n <= 21) return sign + digits + std::string(size_t(n - k), '0');
    if (0 < n && n <= 21) return sign + digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    if (-6 < n && n <= 0) return sign + "0." + std::string(size_t(-n), '0') + digits;
    const std::string power = (n - 1 < 0 ? "-" : "+") + std::to_string(n - 1 < 0 ? 1 - n : n - 1);
    return sign + digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + power;
}

// End i (0 hue from, 1 hue to, 2 and 3 saturation, 4 and 5 value) of the
// sliders moved to value: the record's ends, and the range they make as
// text in its wanted, which range_apply() then sets. Saturation and value
// bands never run backwards: the other end of the band is pushed along. A
// hue band may wrap through red. Returns 0 for no such end.
EXPORT("range_move") int web_range_move(int i, double value)
{
    if (i < 0 || i > 5) return 0;
    double* e = page_record.ends;
    e[i] = value;
    if (i >= 2) {
        const int other = i ^ 1;
        if (i % 2 == 0 ? e[other] < value : e[other] > value) e[other] = value;
    }
    std::string text;
    for (int k = 0; k < 6; k++) text += (k == 0 ? "" : k % 2 ? "-" : ",") + number_text(e[k]);
    record_wanted(text);
    return 1;
}

// Sets the range the sliders made (the record's wanted), as range() sets
// text: 1, or 0 with the parser's reason in text().
EXPORT("range_apply") int web_range_apply()
{
    return range_from_text(page_record.wanted) ? 1 : 0;
}

// Sets the tolerance of fit() to the first n bytes of text() as "H,S,V".
// Returns 1, or 0 with the reason in text() and the tolerance unchanged.
EXPORT("tolerance") int web_tolerance(int n)
{
    HsvTolerance t;
    std::string error;
    if (!parse_tolerance(text_arg(n), page_range.units, &t, &error)) {
        put_text(error);
        return 0;
    }
    page_range.tolerance = t;
    return 1;
}

// Sets the units (0 degrees, 1 opencv, 2 opencv-full) of every range and
// tolerance after it. Every class's range is converted to the nearest range
// in them that holds every colour it holds, the range set's written to
// text() (empty without a range), and the tolerance becomes the units'
// default. Returns 1, or 2 where the range set's converted range holds
// colours the old one did not; 0 for no such units.
EXPORT("units") int web_units(int u)
{
    if (u < 0 || u > 2) return 0;
    Units to = u == 1 ? Units::kOpenCv : u == 2 ? Units::kOpenCvFull : Units::kDegrees;
    bool wider = false;
    page_range.units = to;
    page_range.tolerance = default_tolerance(to);
    classes_to_units(to);
    if (!page_range.set) {
        record_ends_full();
        class_follow_range("");
        fill_record();
        return put_text(""), 1;
    }
    HsvRange r = convert_range(page_range.range, to, &wider);
    const std::string text = range_text(r);
    apply_range(&r, text);
    put_text(text);
    return wider ? 2 : 1;
}

// The units' default tolerance as "H,S,V" in text(); returns its length.
EXPORT("default_tolerance") int web_default_tolerance()
{
    HsvTolerance t = default_tolerance(page_range.units);
    char line[64];
    snprintf(line, sizeof line, "%g,%g,%g", t.h, t.s, t.v);
    return put_text(line);
}

// The range that holds the n colours (0xRRGGBB, 32 bits each) at
// picture_buffer(), widened by the tolerance, as --range text in text();
// returns its length (0: no colours).
EXPORT("fit") int web_fit(int n)
{
    if (n < 1 || n > kBandPixels) return 0;
    const uint32_t* rgb = reinterpret_cast<const uint32_t*>(band_buffer());
    return put_text(range_text(fit_range(rgb, size_t(n), page_range.tolerance, page_range.units)));
}
