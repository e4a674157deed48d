// hsv-range's command line: a range as OpenCV's bounds, a range fitted to
// pixels picked on a picture, or the share of a picture's pixels in a range.
#pragma once

#include <string>
#include <vector>

#include "colour/fit.h"
#include "colour/picks.h"
#include "colour/range.h"

// A picture and the picks made on it.
struct PickGroup {
    std::string picture;
    std::vector<Pick> picks, background;  // the object's; those after --not
    std::vector<std::vector<Pick>> classes;  // with --class: each class's, by its index
};

// A picture and its mask of labels: black the background, any other level
// the object, a fully transparent pixel unlabelled. With classes, a palette
// or grey PNG of class indices (colour/classes.h).
struct Labelled {
    std::string picture, mask;
};

struct RangeOptions {
    enum Task { kShare, kOpenCv, kFit, kTrain, kClasses } task = kShare;
    HsvRange range{};                  // kShare, kOpenCv
    std::string picture;               // kShare; "-" standard input
    std::vector<PickGroup> groups;     // kFit: one a --fit
    std::vector<Labelled> train, test; // kTrain
    bool per_picture = false, json = false;  // kTrain
    Units units = Units::kDegrees;     // of every range read and printed
    HsvTolerance tolerance{5, 5, 5};   // kFit, kTrain, in the units
    std::string mask_out;              // kShare: "" none
    // Colour classes: kTrain's --classes, or kFit's --class names in the
    // order they first come; none without.
    std::vector<std::string> class_names;
    std::string save_classes;          // kFit, kTrain with classes: "" none
    std::string classes_file;          // kClasses, with 'picture'
    std::string labels_out;            // kClasses: "" none
    bool help = false, version = false;
};

// Reads the arguments (without the program name). On a bad command line
// returns false with a one-line reason in *error.
bool parse_range_options(const std::vector<std::string>& args, RangeOptions* o, std::string* error);

extern const char range_usage[];
