// The toolkit's 9 x 15 bitmap font as the window shows it, read back from the
// toolkit itself by scripts/glyphs/make-glyphs.sh (glyphs_9x15.cpp).
#pragma once

#include <cstdint>

struct Glyph {
    int8_t dx, dy;     // top-left lit cell, relative to the raster position
    uint8_t w, h;      // size of the box holding every lit cell
    uint8_t advance;   // how far the raster position moves on
    uint16_t rows[16]; // top row first; bit i is column dx + i
};

// Indexed by byte; codes below 0x20 draw nothing and do not move.
extern const Glyph glyphs_9x15[256];
