/*
 * Counts picked pixels by kind against a range, ranks two such counts by F1, and writes precision
 * and recall as text.
 */
#include "colour/pick_figures.h"

#include <cstdio>

PickFigures count_picks(const HsvRange& r, const PickedColour* picks, size_t n)
{
    PickFigures f{0, 0, 0, 0};
    for (size_t i = 0; i < n; i++) {
        const PickedColour& p = picks[i];
        if (colour_in_range(r, p.rgb)) {
            f.object_in += p.object;
            f.background_in += p.background;
        } else {
            f.object_out += p.object;
            f.background_out += p.background;
        }
    }
    return f;
}

bool scores_higher(const PickFigures& a, const PickFigures& b)
{
    // a and b must count the same picks, since the object's total is taken from a alone.
    return f1_higher(a.object_in, a.background_in, b.object_in, b.background_in, a.object_in + a.object_out);
}

std::string figures_text(const PickFigures& f)
{
    uint64_t in = f.object_in + f.background_in, object = f.object_in + f.object_out;
    char text[64];
    // An empty denominator gives 0 instead of a division by zero.
    snprintf(text, sizeof text, "precision %.1f%% recall %.1f%%", in ? 100.0 * f.object_in / in : 0.0,
             object ? 100.0 * f.object_in / object : 0.0);
    return text;
}

