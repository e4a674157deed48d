// The range: set from text, in the units chosen, with the tolerance a fit
// widens it by; ranges fitted to picked colours; the range as cv2.inRange's
// bounds.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "colour/fit.h"
#include "colour/opencv.h"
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
    range_to_picture();
    ask_frame();
}

// Sets the range to the first n bytes of text() as H1-H2,S1-S2,V1-V2, or
// clears it (n 0). Returns 1, or 0 with the parser's reason in text() and
// the range unchanged. The solid shows it as a shape, with a picture or
// without; with one, its colours outside are dimmed.
EXPORT("range") int web_range(int n)
{
    std::string text = text_arg(n);
    if (text.empty()) {
        page_range.set = range_shown = false;
        range_to_picture();
        ask_frame();
        return 1;
    }
    HsvRange r;
    std::string error;
    if (!parse_range(text, page_range.units, &r, &error)) {
        put_text(error);
        return 0;
    }
    set_range(r);
    return 1;
}

EXPORT("range_set") int web_range_set()
{
    return page_range.set ? 1 : 0;
}

// The range's ends: 0 h1, 1 h2, 2 s1, 3 s2, 4 v1, 5 v2, in the units.
EXPORT("range_value") double web_range_value(int i)
{
    const HsvRange& r = page_range.range;
    const double v[] = {r.h1, r.h2, r.s1, r.s2, r.v1, r.v2};
    return page_range.set && i >= 0 && i < 6 ? v[i] : 0.0;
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
// tolerance after it. The range set is converted to the nearest range in
// them that holds every colour it holds, written to text() (empty without a
// range), and the tolerance becomes the units' default. Returns 1, or 2
// where the converted range holds colours the old one did not; 0 for no such
// units.
EXPORT("units") int web_units(int u)
{
    if (u < 0 || u > 2) return 0;
    Units to = u == 1 ? Units::kOpenCv : u == 2 ? Units::kOpenCvFull : Units::kDegrees;
    bool wider = false;
    page_range.units = to;
    page_range.tolerance = default_tolerance(to);
    if (!page_range.set) return put_text(""), 1;
    HsvRange r = convert_range(page_range.range, to, &wider);
    set_range(r);
    put_text(range_text(r));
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

static Bounds8 boxes[2];
static int nboxes = 0;

// The range as cv2.inRange's bounds: returns the number of boxes (0: no
// range); opencv_bound(b, k) is then box b's lower H, S, V (k 0..2) and
// upper H, S, V (k 3..5).
EXPORT("opencv_boxes") int web_opencv_boxes()
{
    nboxes = page_range.set ? opencv_bounds(page_range.range, boxes) : 0;
    return nboxes;
}

EXPORT("opencv_bound") int web_opencv_bound(int b, int k)
{
    if (b < 0 || b >= nboxes || k < 0 || k >= 6) return 0;
    return k < 3 ? boxes[b].lo[k] : boxes[b].hi[k - 3];
}
