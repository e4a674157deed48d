#include "scene/kept.h"

#include <cmath>
#include <cstring>

#include "app/state.h"

bool kept_recording = false;
uint32_t kept_colour[600][800];
static float kept_depth[800][600];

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

static bool same(const SolidView& a, const SolidView& b)
{
    return a.ith == b.ith && a.iph == b.iph && a.surface == b.surface && a.prism == b.prism &&
           a.tree == b.tree && a.gammacorr == b.gammacorr && a.outline == b.outline && a.ixc == b.ixc &&
           a.iyc == b.iyc && a.th == b.th && a.ph == b.ph && a.st == b.st && a.ct == b.ct && a.sp == b.sp &&
           a.cp == b.cp && a.r0 == b.r0 && a.scale == b.scale;
}

static bool valid = false;
static SolidView kept_view;

// The pixels the solid can reach: every sample lies within radius r0 of the
// value axis and between heights 0 and 1, so its pixel lies in this box
// (two pixels of slack for rounding). Only the box is cleared, copied and
// laid again.
static int box_x0, box_y0, box_x1, box_y1;
static bool boxed = false;

static void solid_box()
{
    double r = r0 * scale, lean = r0 * std::fabs(ct) * scale;
    double up = (st > 0.0 ? st : 0.0) * scale, down = (st < 0.0 ? st : 0.0) * scale;
    box_x0 = (int)std::floor(ixc - r) - 2;
    box_x1 = (int)std::ceil(ixc + r) + 2;
    box_y0 = (int)std::floor(iyc - up - lean) - 2;
    box_y1 = (int)std::ceil(iyc - down + lean) + 2;
    box_x0 = box_x0 < 0 ? 0 : box_x0;
    box_y0 = box_y0 < 0 ? 0 : box_y0;
    box_x1 = box_x1 > 799 ? 799 : box_x1;
    box_y1 = box_y1 > 599 ? 599 : box_y1;
}

bool kept_matches()
{
    return valid && same(kept_view, current());
}

void kept_begin()
{
    if (boxed)
        for (int y = box_y0; y <= box_y1; y++) memset(&kept_colour[y][box_x0], 0, sizeof(uint32_t) * (box_x1 - box_x0 + 1));
    valid = false;
    solid_box();
    boxed = box_x0 <= box_x1 && box_y0 <= box_y1;
    kept_recording = true;
}

void kept_end()
{
    kept_recording = false;
    if (boxed)
        for (int x = box_x0; x <= box_x1; x++) memcpy(&kept_depth[x][box_y0], &zbuf[x][box_y0], sizeof(float) * (box_y1 - box_y0 + 1));
    kept_view = current();
    valid = true;
}

void kept_lay()
{
    if (!boxed) return;
    uint32_t sent = 0;  // no colour yet
    for (int y = box_y0; y <= box_y1; y++)
        for (int x = box_x0; x <= box_x1; x++) {
            uint32_t c = kept_colour[y][x];
            if (c == 0) continue;
            if (c != sent) {
                level_colour(c >> 16 & 255, c >> 8 & 255, c & 255);
                sent = c;
            }
            glVertex2i(x, y);
        }
    for (int x = box_x0; x <= box_x1; x++) memcpy(&zbuf[x][box_y0], &kept_depth[x][box_y0], sizeof(float) * (box_y1 - box_y0 + 1));
}
