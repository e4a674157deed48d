// Puts the viewer into a given view the way a user would: from the start-up
// state, by pressing its keys.
#pragma once

#include <string>

namespace canvas {

struct View {
    int surface = 1, prism = 0, tree = 0, axis = 0, gammacorr = 0;
    int ith = 75, iph = 0;
};

// Restores the start-up state (flags and angles), then presses W, P, T, A, 1
// and the arrow keys as needed. Recorded calls are cleared afterwards.
void apply(const View& v);

// "surface=0 prism=1 ith=90 ..." (any subset, blanks or commas between);
// returns false on an unknown name or a value out of range.
bool parse_view(const std::string& text, View* v);
std::string to_string(const View& v);

// Sets up the window state as at start-up, applies the view, draws one frame on the canvas and returns; the picture
// is in canvas::st.fb.
void render(const View& v);

}  // namespace canvas
