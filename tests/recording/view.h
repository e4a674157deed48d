// Puts the viewer into a given view the way a user would: from the start-up
// state, by pressing its keys.
#pragma once

#include <string>

#include "controls/goto_view.h"

namespace canvas {

using ::View;

// Restores the start-up state (flags and angles), then presses the keys that
// lead to the view. Recorded calls are cleared afterwards.
void apply(const View& v);

// "surface=0 prism=1 ith=90 ..." (any subset, blanks or commas between);
// returns false on an unknown name or a value out of range.
bool parse_view(const std::string& text, View* v);
std::string to_string(const View& v);

// Sets up the window state as at start-up, applies the view, draws one frame
// on the canvas and returns; the picture is on the software canvas.
void render(const View& v);

}  // namespace canvas
