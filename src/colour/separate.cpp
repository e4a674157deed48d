#include "colour/separate.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "colour/grid_search.h"
#include "colour/hue_circle.h"

namespace {

// Whether r's hue band holds every hue.
bool whole_circle(const HsvRange& r)
{
    return r.units == Units::kDegrees ? r.h1 == 0 && r.h2 == 360 : r.h1 == 0 && r.h2 == hue_top(r.units);
}

// r narrowed to the range f that holds every object colour, where that
// scores as high: saturation and value to their overlap, the hue band to the
// shortest band within f's that scores as high (its ends are r's or f's).
// Narrowing keeps every object pixel r holds and lets in no more background,
// except where the hue bands overlap in two pieces; those candidates are
// counted.
HsvRange narrowed(const HsvRange& r, const HsvRange& f, const PickedColour* picks, size_t n)
{
    HsvRange x = r;
    x.s1 = std::max(r.s1, f.s1), x.s2 = std::min(r.s2, f.s2);
    x.v1 = std::max(r.v1, f.v1), x.v2 = std::min(r.v2, f.v2);
    if (x.s1 > x.s2 || x.v1 > x.v2) return r;
    if (whole_circle(f)) return x;
    PickFigures score = count_picks(x, picks, n);
    const double turn = hue_steps(r.units);
    const double room = hue_arc(f.h1, f.h2, turn);
    HsvRange best = x;
    double best_arc = whole_circle(r) ? turn : hue_arc(r.h1, r.h2, turn);
    for (double a : {r.h1, f.h1})
        for (double b : {r.h2, f.h2}) {
            // Within f: from f's start, a comes no later than b, and b no later than f's end.
            if (whole_circle(r) && (a != f.h1 || b != f.h2)) continue;
            double from = hue_arc(f.h1, a, turn), to = hue_arc(f.h1, b, turn);
            if (from > room || to > room || from > to) continue;
            HsvRange y = x;
            y.h1 = a, y.h2 = b;
            if (hue_arc(a, b, turn) >= best_arc || scores_higher(score, count_picks(y, picks, n))) continue;
            best = y, best_arc = hue_arc(a, b, turn);
        }
    return best;
}

}  // namespace

Separation separate(const PickedColour* picks, size_t n, const HsvTolerance& tol, Units units)
{
    std::vector<uint32_t> object;
    for (size_t i = 0; i < n; i++)
        if (picks[i].object) object.push_back(picks[i].rgb);
    Separation fit;
    HsvRange fitted = fit_range(object.data(), object.size(), tol, units);
    fit.text = range_text(fitted);
    fit.range = as_written(fitted);
    fit.figures = count_picks(fit.range, picks, n);
    fit.separates = fit.figures.background_in == 0;

    Separation best;

    GridSearch g = best_grid_range(picks, n, kSearchWork, units, &fit.range);
    fit.exact = best.exact = g.exact;
    fit.bound = best.bound = g.bound;
    HsvRange found = narrowed(g.range, fit.range, picks, n);
    best.text = range_text(found);
    best.range = as_written(found);
    best.figures = count_picks(best.range, picks, n);
    best.separates = true;
    // Where they score the same, the fitted range, with its margin, as the
    // user had it before picking background.
    return scores_higher(best.figures, fit.figures) ? best : fit;
}

std::string search_note(const Separation& s)
{
    if (s.exact) return "";
    const PickFigures& f = s.figures;
    double f1 = 2.0 * f.object_in / double(2 * f.object_in + f.background_in + f.object_out);
    char text[160];
    if (s.bound < 0.9995)
        snprintf(text, sizeof text,
                 "the search stopped at its limit: this range scores F1 %.3f, and none scores above %.3f", f1,
                 s.bound);
    else
        snprintf(text, sizeof text,
                 "the search stopped at its limit: this range scores F1 %.3f, the best found; one may score higher",
                 f1);
    return text;
}
