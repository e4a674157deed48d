// Telling an object from its background: the range a user is given for the
// pixels picked as the object and as background, and the note on it.
#pragma once

#include <cstddef>
#include <string>

#include "colour/fit.h"
#include "colour/pick_figures.h"
#include "colour/range.h"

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
