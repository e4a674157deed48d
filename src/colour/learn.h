// The one road from picked or labelled pixels to the range a user is given,
// taken by every front end: the colours with their object and background
// counts in, the range, its figures and its note out.
#pragma once

#include <cstddef>

#include "colour/fit.h"
#include "colour/range.h"
#include "colour/separate.h"

// With no background pixel, the smallest range holding every object colour,
// widened by the tolerance (fit_range()); with some, the range that best
// tells the two apart (separate()). Needs at least one object pixel. The
// figures are those of the colours against the range, counted once here.
struct Learnt : Separation {
    bool background;  // some pixel was the background's: the range separates
};
Learnt learn_range(const PickedColour* colours, size_t n, const HsvTolerance& tol, Units units);
