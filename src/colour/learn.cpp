/*
 * Chooses between fitting the object colours alone and separating them from the background, by
 * whether any picked colour has background pixels.
 */
#include "colour/learn.h"

#include <vector>

Learnt learn_range(const PickedColour* colours, size_t n, const HsvTolerance& tol, Units units)
{
    Learnt l;
    l.background = false;
    for (size_t i = 0; i < n; i++) l.background = l.background || colours[i].background > 0;
    if (l.background) {
        // Overwrites only the Separation part of l, so the background flag set above survives.
        static_cast<Separation&>(l) = separate(colours, n, tol, units);
        return l;
    }
    std::vector<uint32_t> rgb;
    rgb.reserve(n);
    for (size_t i = 0; i < n; i++) rgb.push_back(colours[i].rgb);
    HsvRange fitted = fit_range(rgb.data(), rgb.size(), tol, units);
    l.text = range_text(fitted);
    l.range = as_written(fitted);
    l.figures = count_picks(l.range, colours, n);
    l.separates = l.exact = true;
    l.bound = 1.0;
    return l;
}
