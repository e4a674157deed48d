// The viewer's own command line, taken out of the argument vector before the
// toolkit reads its own:
//   --mark COLOUR, --mark=COLOUR   mark a colour (repeatable)
//   --range H1-H2,S1-S2,V1-V2       show the range's shape; dim the picture's colours outside it
//   --units UNITS                   the units --range is written in (degrees, opencv, opencv-full)
//   --mask-out FILE                 with an image and --range: write its binary mask (grey PNG)
//   --preview-out FILE              with an image and --range: write it dimmed outside the range
//   --outline                       start with the solid as its outline (E)
//   --classes-file FILE             show each class's range in its colour; colour the picture's cloud by class
//   IMAGE                           a PNG or JPEG whose colours to show
#pragma once

#include <string>

#include "colour/range.h"

struct ViewerOptions {
    std::string image;  // "" for none
    bool has_range = false;
    HsvRange range;
    std::string mask_out, preview_out;  // "" for none
    std::string classes_file;           // "" for none
};

// Removes the viewer's own arguments from argv, leaving the toolkit's. Returns
// false with a one-line message on a bad one.
bool take_options(int* argc, char** argv, ViewerOptions* o, std::string* error);
