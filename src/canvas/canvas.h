// The software canvas: an 800 x 600 RGBA picture drawn the way the window's
// pipeline draws it, for programs that link the frame code against our own
// graphics functions (gl.cpp) instead of the system's libraries.
//
// A point at integer (x, y) lights that one pixel; each channel is stored as
// the 8-bit level it was sent as; text uses the toolkit's 9 x 15 glyphs.
// The window itself is opaque; the alpha channel is the canvas's own record
// of what was drawn: 255 wherever a point or a glyph lit a pixel since the
// last clear, 0 where the clear colour shows (unless canvas_clear_opaque).
#pragma once

#include <cstdint>

#include "numeric/truncate.h"

constexpr int canvas_w = 800, canvas_h = 600;

// Row-major from the top-left corner, 4 bytes a pixel (R, G, B, A).
extern uint8_t canvas_rgba[canvas_h][canvas_w][4];

void canvas_clear_colour(float r, float g, float b);
void canvas_clear();
void canvas_colour(float r, float g, float b);
void canvas_point(int x, int y);
// Text: the raster position takes the current colour; each character draws
// its glyph there and moves the position on by its advance.
void canvas_raster_pos(int x, int y);
void canvas_char(unsigned char c);

// Text is drawn unless this is false (a picture without the overlay).
extern bool canvas_text_shown;

// For a front end that shows the picture as it is and keeps no record of
// what was drawn: the clear colour is then opaque too. Takes effect at the
// next canvas_clear_colour().
extern bool canvas_clear_opaque;

// 8-bit level of a colour channel sent as a float (level / 255 comes back as
// level); outside 0..1 it saturates.
inline uint8_t canvas_level(float f)
{
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    return (uint8_t)truncate_int(f * 255.0f + 0.5f);
}
