// The snapshot tool's command line.
#pragma once

#include <string>
#include <vector>

#include "controls/goto_view.h"
#include "colour/range.h"

struct Options {
    View view;
    bool text = true;         // the overlay text
    bool transparent = false; // RGBA with a transparent background
    bool crop = false;        // trim to what was drawn
    int press_x = -1, press_y = -1;  // --readout: the pixel pressed, or -1
    std::string image;        // --image: "" none, "-" standard input
    bool has_range = false;   // --range
    HsvRange range;
    std::string mask_out;     // --mask-out: "" none
    std::string preview_out;  // --preview-out: "" none
    std::string classes_file; // --classes-file: "" none
    std::string output;       // "-" is standard output
    bool help = false, version = false;
};

// Reads the arguments (without the program name). On a bad command line
// returns false with a one-line reason in *error.
bool parse_options(const std::vector<std::string>& args, Options* o, std::string* error);

extern const char usage_text[];
