// The search for the range that best separates an object's picked pixels
// from the background's, over a grid of ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/pick_figures.h"
#include "colour/range.h"

// The range with the highest F1 score over every range whose ends are
// multiples of half a degree and half a percent (in the opencv units, whole
// numbers), hue bands that wrap through 0 included; needs at least one
// object pixel. A branch and bound over the six ends, narrowed to ends that
// touch an object colour (any range shrinks to such ends without losing an
// object pixel or gaining a background one), from a range found by moving
// one end at a time. Of ranges that score the same, the first found. With 'within', only hue bands inside its band
// (widened to the grid) are searched: none goes round the other way. With
// 'allowed' > 0, the search stops once it has looked at that many points (a
// count, so that every front end stops at the same place): it is then exact
// only if it had finished.
struct GridSearch {
    HsvRange range;
    bool exact;    // no range scores higher
    double bound;  // no range scores higher than this F1
    uint64_t work; // points looked at
};
GridSearch best_grid_range(const PickedColour* picks, size_t n, uint64_t allowed = 0,
                           Units units = Units::kDegrees, const HsvRange* within = nullptr);

// How many points separate() lets the search look at, so that a pick on the
// page answers within a tenth of a second.
constexpr uint64_t kSearchWork = 5000000;

