// hsv-range's command line: a range as OpenCV's bounds, a range fitted to
// pixels picked on a picture, or the share of a picture's pixels in a range.
#pragma once

#include <string>
#include <vector>

#include "colour/fit.h"
#include "colour/picks.h"
#include "colour/range.h"

struct RangeOptions {
    enum Task { kShare, kOpenCv, kFit } task = kShare;
    HsvRange range{};                  // kShare, kOpenCv
    std::string picture;               // kShare, kFit; "-" standard input
    std::vector<Pick> picks;           // kFit: the object's
    std::vector<Pick> background;      // kFit: picks after --not
    Units units = Units::kDegrees;     // of every range read and printed
    HsvTolerance tolerance{5, 5, 5};   // kFit, in the units
    std::string mask_out;              // kShare: "" none
    bool help = false, version = false;
};

// Reads the arguments (without the program name). On a bad command line
// returns false with a one-line reason in *error.
bool parse_range_options(const std::vector<std::string>& args, RangeOptions* o, std::string* error);

extern const char range_usage[];
