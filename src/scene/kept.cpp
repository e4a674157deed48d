/*
 * Keeps what the solid's batch and the cloud's points left on the 800 x 600 raster, and the depths
 * after each, so that frames of an unchanged view can lay them again. kept_plan() compares this
 * frame's view with the last one's. The second frame of a view records (kept_begin,
 * solid_draw<true>, kept_end), and later frames matching the recorded view lay it.
 * kept_cloud_plan() reads view_again, so it must follow kept_plan() in the same frame, and it also
 * needs the same points generation.
 */
#include "scene/kept.h"

#include "view/state.h"
#include "image/colour_set.h"
#include "scene/classes_shown.h"

bool kept_recording = false;
uint32_t (*kept_colour)[800] = nullptr;
int* kept_pixel = nullptr;
int kept_pixels = 0;
static float* kept_depth = nullptr;  // the depth of each pixel listed

// What the solid's samples and their depth test depend on.
struct SolidView {
    int ith, iph, surface, prism, tree, gammacorr, outline, ixc, iyc;
    double th, ph, st, ct, sp, cp, r0, scale;
};

static SolidView current()
{
    return SolidView{ith, iph, surface, prism, tree, gammacorr, outline, ixc, iyc,
                     th, ph, st, ct, sp, cp, r0, scale};
}

// Every field, doubles included, is compared exactly, so any change of angle or scale, however
// small, makes a new view.
static bool same(const SolidView& a, const SolidView& b)
{
    return a.ith == b.ith && a.iph == b.iph && a.surface == b.surface && a.prism == b.prism &&
           a.tree == b.tree && a.gammacorr == b.gammacorr && a.outline == b.outline && a.ixc == b.ixc &&
           a.iyc == b.iyc && a.th == b.th && a.ph == b.ph && a.st == b.st && a.ct == b.ct && a.sp == b.sp &&
           a.cp == b.cp && a.r0 == b.r0 && a.scale == b.scale;
}

static bool valid = false, drawn_before = false;
static SolidView kept_view, last_view;

bool kept_matches()
{
    return valid && same(kept_view, current());
}

static bool view_again = false;  // this frame's view is the last one's

// last_view is updated on each call, so this is called once a frame. For views A, A, A this gives
// none, then record, then lay.
Kept kept_plan()
{
    SolidView now = current();
    bool again = drawn_before && same(last_view, now);
    view_again = again;
    last_view = now;
    drawn_before = true;
    if (kept_matches()) return Kept::lay;
    return again ? Kept::record : Kept::none;
}

void kept_begin()
{
    if (!kept_colour) {
        // The () zero-fills the array; solid_draw lists a pixel only while its word is 0.
        kept_colour = new uint32_t[600][800]();
        kept_pixel = new int[800 * 600];
        kept_depth = new float[800 * 600];
    }
    // Only the last record's listed pixels are zeroed, not all 480000 words, and that restores the
    // all-zero state.
    for (int i = 0; i < kept_pixels; i++) (&kept_colour[0][0])[kept_pixel[i]] = 0;
    kept_pixels = 0;
    // kept_matches() stays false until kept_end(), so a half-made record is never laid.
    valid = false;
    kept_recording = true;
}

void kept_end()
{
    kept_recording = false;
    for (int i = 0; i < kept_pixels; i++) {
        int p = kept_pixel[i];
        // The index is y * 800 + x while zbuf is [x][y]. For example, p = 1601 gives x = 1 and y =
        // 2. The depth read here is the one left after the whole batch.
        kept_depth[i] = zbuf[p % 800][p / 800];
    }
    kept_view = current();
    valid = true;
}

void kept_lay()
{
    // 0 cannot clash with a recorded colour, since each one has 0xff000000 set. A colour is sent
    // only when it differs from the previous pixel's.
    uint32_t sent = 0;  // no colour yet
    for (int i = 0; i < kept_pixels; i++) {
        int p = kept_pixel[i], x = p % 800, y = p / 800;
        uint32_t c = kept_colour[y][x];
        if (c != sent) {
            level_colour(c >> 16 & 255, c >> 8 & 255, c & 255);
            sent = c;
        }
        glVertex2i(x, y);
        // The solid's depths are restored so the cloud and later parts are tested as if the solid
        // had been drawn.
        zbuf[x][y] = kept_depth[i];
    }
}

uint32_t (*kept_cloud)[800] = nullptr;
int* kept_cloud_pixel = nullptr;
int kept_cloud_pixels = 0;
// Of each pixel listed, in the same order: the colour of the point left on
// it and the depth after the cloud, so that laying reads them in turn.
static uint32_t* kept_cloud_rgb = nullptr;
static float* kept_cloud_depth = nullptr;
static bool cloud_valid = false;
static long cloud_points_kept = -1, cloud_points_last = -1;
static SolidView cloud_view;

bool kept_cloud_matches(long points)
{
    return cloud_valid && points == cloud_points_kept && same(cloud_view, current());
}

Kept kept_cloud_plan(long points)
{
    // The cloud records only when the solid's view repeats and the points generation is also
    // unchanged.
    bool again = view_again && points == cloud_points_last;
    cloud_points_last = points;
    if (kept_cloud_matches(points)) return Kept::lay;
    return again ? Kept::record : Kept::none;
}

void kept_cloud_begin()
{
    if (!kept_cloud) {
        kept_cloud = new uint32_t[600][800]();
        kept_cloud_pixel = new int[800 * 600];
        kept_cloud_rgb = new uint32_t[800 * 600];
        kept_cloud_depth = new float[800 * 600];
    }
    // No clearing is needed here, because kept_cloud_end() zeroes each pixel as it reads it.
    kept_cloud_pixels = 0;
    cloud_valid = false;
}

// The record's pixels are cleared here, so the next one starts from zeros.
void kept_cloud_end(long points)
{
    for (int i = 0; i < kept_cloud_pixels; i++) {
        int p = kept_cloud_pixel[i];
        uint32_t& c = (&kept_cloud[0][0])[p];
        // The alpha marker is dropped and 0xRRGGBB is kept, so laying can recolour by range.
        kept_cloud_rgb[i] = c & 0xffffffu;
        c = 0;
        kept_cloud_depth[i] = zbuf[p % 800][p / 800];
    }
    cloud_view = current();
    cloud_points_kept = points;
    cloud_valid = true;
}

void kept_cloud_lay(const ColourSet* inside, const int* shown, const int* dimmed)
{
    for (int i = 0; i < kept_cloud_pixels; i++) {
        int p = kept_cloud_pixel[i], x = p % 800, y = p / 800;
        uint32_t c = kept_cloud_rgb[i];
        const int* lv = inside && !inside->test(c) ? dimmed : shown;
        zdraw(x, y, lv[c >> 16], lv[c >> 8 & 255], lv[c & 255]);
        zbuf[x][y] = kept_cloud_depth[i];
    }
}

void kept_cloud_lay_classes(const int* shown, const int* dimmed)
{
    for (int i = 0; i < kept_cloud_pixels; i++) {
        int p = kept_cloud_pixel[i], x = p % 800, y = p / 800;
        // The class code is worked out at each lay, so a change of classes shows without
        // projecting the points again.
        uint32_t c = cloud_class_code(kept_cloud_rgb[i]);
        const int* lv = c & kClassDimmed ? dimmed : shown;
        zdraw(x, y, lv[c >> 16 & 255], lv[c >> 8 & 255], lv[c & 255]);
        zbuf[x][y] = kept_cloud_depth[i];
    }
}
