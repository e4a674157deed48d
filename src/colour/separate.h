// Telling an object from its background: the range that best separates the
// pixels picked as the object from those picked as background, and how well
// a range does on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/fit.h"
#include "colour/range.h"

// A colour 0xRRGGBB and how many picked pixels of each kind have it.
struct PickedColour {
    uint32_t rgb;
    uint32_t object, background;
};

// The picked pixels a range holds and leaves out, of each kind.
struct PickFigures {
    uint64_t object_in, object_out, background_in, background_out;
};

// A direct count: each colour tested against the range as in_range() tests it.
PickFigures count_picks(const HsvRange& r, const PickedColour* picks, size_t n);

// Whether a's F1 score, 2 TP / (2 TP + FP + FN) with TP the object's pixels
// in the range, FN those left out and FP the background's let in, is higher
// than b's. Compared exactly.
bool scores_higher(const PickFigures& a, const PickFigures& b);

// "precision P% recall R%": precision, the share of the picked pixels in the
// range that are the object's; recall, the share of the object's picked
// pixels in the range.
std::string figures_text(const PickFigures& f);

// The range with the highest F1 score over every range whose ends are
// multiples of half a degree and half a percent (in the opencv units, whole
// numbers), hue bands that wrap through 0 included; needs at least one
// object pixel. A branch and bound over the six ends, narrowed to ends that
// touch an object colour (any range shrinks to such ends without losing an
// object pixel or gaining a background one), from a range found by moving
// one end at a time. Of ranges that score the
// same, the first found. With 'within', only hue bands inside its band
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

// What a user is given for the picks (at least one object pixel), in the
// units: the best range, or, where it scores no higher than the smallest
// range holding every object colour (fit_range() with 'tol', as without
// background picks), that one. The range never reaches past that fitted
// range, where no object pixel lies: a band the other way round the circle
// would leave out background between the object's hues only by taking in
// every hue the picks do not show. The best range is then narrowed to the
// fitted one, which keeps its score. separates is false when that one lets
// background in and nothing scores higher. text is the range as --range
// text; range is that text read back, and the figures are counted on it.
struct Separation {
    std::string text;
    HsvRange range;
    PickFigures figures;
    bool separates;
    bool exact;    // the search finished: no range scores higher
    double bound;  // otherwise, no range scores an F1 above this
};
Separation separate(const PickedColour* picks, size_t n, const HsvTolerance& tol,
                    Units units = Units::kDegrees);

// "" where the search finished; otherwise a line that says it stopped and
// how high a range might still score.
std::string search_note(const Separation& s);
