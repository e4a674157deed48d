// The kept solid: what the solid's batch left on each pixel and the depths
// after it, so that a frame of the same view can lay them again instead of
// computing the solid (frame.h: solid_kept). The kept cloud likewise: which
// colour's point a picture's cloud left on each pixel and the depths after
// it, so that a new range recolours them instead of projecting every point.
#pragma once

#include <cstdint>

class ColourSet;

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

// The kept cloud. Its points' pixels and depth tests depend on the view (as
// the solid's, which is drawn before it) and on the points themselves, not
// on their colours: so a frame of the same view and the same points (the
// places' generation, cloud.h) sends the last point drawn on each pixel
// again in the colour the range now gives it, and puts the depths after the
// cloud back. While a frame records: the last colour, 0xff000000 | 0xRRGGBB,
// on each pixel the cloud drew, 0 elsewhere, and the pixels in the order
// first drawn.
extern uint32_t (*kept_cloud)[800];
extern int* kept_cloud_pixel;
extern int kept_cloud_pixels;

// A point of the cloud that passed the depth test, recorded.
inline void cloud_keep(int ix, int iy, uint32_t rgb)
{
    uint32_t& c = kept_cloud[iy][ix];
    if (c == 0) kept_cloud_pixel[kept_cloud_pixels++] = iy * 800 + ix;
    c = 0xff000000u | rgb;
}

// What the cloud of the frame being drawn does, for points of generation
// 'points': as kept_plan() for the solid, whose plan the frame has made.
Kept kept_cloud_plan(long points);

// Whether the kept cloud is of the current view and of points 'points'.
bool kept_cloud_matches(long points);

// Around the cloud's points of a frame that records.
void kept_cloud_begin();
void kept_cloud_end(long points);
// Inside the batch, in place of the cloud: sends each kept pixel in its
// colour's levels, 'shown' for colours in 'inside' (or every colour, with
// no inside), 'dimmed' for the others, and puts the kept depths back.
void kept_cloud_lay(const ColourSet* inside, const int* shown, const int* dimmed);
// The same with classes shown: each kept pixel as cloud_class_code() says
// (classes_shown.h), in 'shown' or 'dimmed' levels.
void kept_cloud_lay_classes(const int* shown, const int* dimmed);
