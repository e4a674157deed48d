// The kept solid: what the solid's batch left on each pixel and the depths
// after it, so that a frame of the same view can lay them again instead of
// computing the solid (frame.h: solid_kept).
#pragma once

#include <cstdint>

#include "raster/depth.h"

// While a frame records: the solid's last colour on each pixel it drew,
// 0xff000000 | levels 0xRRGGBB, 0 where it drew nothing ([600][800]); and
// the pixels it drew, y * 800 + x, each listed once, in the order first
// drawn. Allocated by the first frame that records.
extern bool kept_recording;
extern uint32_t (*kept_colour)[800];
extern int* kept_pixel;
extern int kept_pixels;

// A sample of the solid that passed the depth test: sent, and with Keep
// also recorded. The sampling loops are made twice, so that a frame that
// keeps nothing runs the very loop it always did.
template <bool Keep>
inline void solid_draw(int ix, int iy, int ir, int ig, int ib)
{
    if (Keep) {
        uint32_t& c = kept_colour[iy][ix];
        if (c == 0) kept_pixel[kept_pixels++] = iy * 800 + ix;
        c = 0xff000000u | uint32_t(ir) << 16 | uint32_t(ig) << 8 | uint32_t(ib);
    }
    zdraw(ix, iy, ir, ig, ib);
}

// What the solid's batch of the frame being drawn does: lay the kept copy
// (the view is the one kept), record it (the view is the last frame's: more
// frames of it are likely, as while a range is being set), or neither (a
// new view, as while the view turns, costs nothing more than it did).
enum class Kept { lay, record, none };
Kept kept_plan();

// Whether the kept copy is of the current view.
bool kept_matches();

// Around the solid's batch of a frame that records: forgets the last copy
// and starts recording; then keeps the depths and the view.
void kept_begin();
void kept_end();
// Inside a batch, in place of the solid: sends the kept pixels and puts the
// kept depths back.
void kept_lay();
