// The kept solid: what the solid's batch left on each pixel and the depths
// after it, so that a frame of the same view can lay them again instead of
// computing the solid (frame.h: solid_kept).
#pragma once

#include <cstdint>

#include "raster/depth.h"

// While a frame records: the solid's last colour on each pixel it drew,
// 0xff000000 | levels 0xRRGGBB, 0 where it drew nothing.
extern bool kept_recording;
extern uint32_t kept_colour[600][800];

// A sample of the solid that passed the depth test: sent, and with Keep
// also recorded. The sampling loops are made twice, so that a frame that
// keeps nothing runs the very loop it always did.
template <bool Keep>
inline void solid_draw(int ix, int iy, int ir, int ig, int ib)
{
    if (Keep) kept_colour[iy][ix] = 0xff000000u | uint32_t(ir) << 16 | uint32_t(ig) << 8 | uint32_t(ib);
    zdraw(ix, iy, ir, ig, ib);
}

// Whether the kept copy is of the current view (everything the solid
// depends on: angles, modes, shape, gamma, outline, the projection).
bool kept_matches();
// Around the solid's batch of a frame that records: forgets the last copy
// and starts recording; then keeps the depths and the view.
void kept_begin();
void kept_end();
// Inside a batch, in place of the solid: sends the kept pixels and puts the
// kept depths back.
void kept_lay();
