// Labelled pictures: the range that best tells the object's labelled pixels
// from the background's over a set of pictures, and how it does on pictures
// held out from the fit.
#pragma once

#include <string>

#include "range/options.h"

// What hsv-range prints for --train: status 0 with the text (or JSON) in
// out and any notes (lines) in notes; otherwise the exit status and a
// one-line error.
struct Training {
    int status = 0;
    std::string out, notes, error;
};
Training train_range(const RangeOptions& o);
