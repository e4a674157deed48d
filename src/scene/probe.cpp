#include "scene/probe.h"

#include "view/state.h"
#include "colour/conversion.h"
#include "image/colour_set.h"
#include "raster/depth.h"
#include "scene/axes.h"
#include "scene/base.h"
#include "scene/classes_shown.h"
#include "scene/cloud.h"
#include "scene/frame.h"
#include "scene/leaves.h"
#include "scene/outline.h"
#include "scene/surfaces.h"

static int px, py;       // the pixel probed
static float cell;       // its depth-buffer cell, replayed
static bool hit;
static Probe best;
static Eye view;         // the view's projection, for every row

// The depth test of one sample at the probed pixel, as zkeep() does it.
static bool keep(int ix, int iy, double d)
{
    if (ix != px || iy != py) return false;
    float old = cell, fd = (float)d;
    cell = old < fd ? fd : old;
    return d > (double)old;
}

static void take(double h, double s, double v, double r, double g, double b)
{
    hit = true;
    best.h = h >= 360.0 ? h - 360.0 : h;
    best.s = s;
    best.v = v;
    best.r = r;
    best.g = g;
    best.b = b;
    double c[3] = {r, g, b};
    for (int i = 0; i < 3; i++) {
        best.model[i] = linear_level(c[i]);
        best.shown[i] = level(c[i]);
    }
}

// The grey value axis: written into the depth buffer without a test, before
// the solid.
static void grey_axis()
{
    grey_axis_samples([](double y) {
        int ix, iy;
        proj(0.0, y, 0.0, &ix, &iy);
        if (ix != px || iy != py) return;
        cell = (float)getz(0.0, y, 0.0);
        take(0.0, 0.0, y, y, y, y);
        int l = grey_axis_level(y);
        for (int c = 0; c < 3; c++) best.model[c] = best.shown[c] = l;
    });
}

// Whether a row of samples 1..n at height y can reach the probed pixel: its
// samples lie on the segment between its end samples, so their pixels lie
// in the end pixels' box (a pixel of slack for rounding).
template <class Place>
static bool reaches(const Eye& e, Place place, int n, double y)
{
    double x1, z1, xn, zn;
    place(1, &x1, &z1);
    place(n, &xn, &zn);
    int ax, ay, bx, by;
    double d;
    zproject(e, x1, y * e.st, y * e.ct, z1, &ax, &ay, &d);
    zproject(e, xn, y * e.st, y * e.ct, zn, &bx, &by, &d);
    int x0 = ax < bx ? ax : bx, x1i = ax < bx ? bx : ax;
    int y0 = ay < by ? ay : by, y1i = ay < by ? by : ay;
    return px >= x0 - 2 && px <= x1i + 2 && py >= y0 - 2 && py <= y1i + 2;
}

static bool sample_kept(const Eye& e, double x, double y, double z)
{
    int ix, iy;
    double d;
    zproject(e, x, y * e.st, y * e.ct, z, &ix, &iy, &d);
    return keep(ix, iy, d);
}

// A row of the solid replayed at the probed pixel, in the frame's order:
// kept(j) for each of its samples 1..n that passes the depth test there.
template <class Place, class Taken>
static void replay_row(double y, int n, Place place, Taken kept)
{
    const Eye e = view;
    if (!reaches(e, place, n, y)) return;
    for (int j = 1; j <= n; j++) {
        double x, z;
        place(j, &x, &z);
        if (sample_kept(e, x, y, z)) kept(j);
    }
}

// The parts of the solid, from the very rows the frame draws.
static void surfaces_kept()
{
    sector_passes(ngrid, gstep, [](const SectorRow& r, auto place, auto varying, auto hue) {
        const SectorColours& sc = sector_colours[r.k];
        replay_row(r.y, r.n, place, [&](int j) {
            double c[3];
            c[sc.full] = r.full;
            c[sc.reduced] = r.reduced;
            c[sc.varying] = varying(j);
            take(hue(j), r.s, r.v, c[0], c[1], c[2]);
        });
    });
}

static void leaves_kept()
{
    leaf_passes(ngrid, gstep, [](const LeafRow& r, auto place, auto colour) {
        const int* hue = corner_hue[r.k];
        replay_row(r.y, r.n, place, [&](int j) {
            LeafColour c = colour(j);
            take(r.h, c.s, r.v, hue[0] ? c.full : c.reduced, hue[1] ? c.full : c.reduced,
                 hue[2] ? c.full : c.reduced);
        });
    });
}

static void base_kept()
{
    base_passes(ngrid, gstep, [](const BaseRow& r, auto place, auto hue) {
        replay_row(r.y, r.n, place, [&](int j) { take(hue(j), r.s, r.v, 0.0, 0.0, 0.0); });
    });
}

// The outline's samples as outline.cpp draws them.
static void outline_kept()
{
    const Eye e = eye();
    outline_samples([&e](double x, double y, double z, double h, double s, double v, const double* c) {
        if (sample_kept(e, x, y, z)) take(h, s, v, c[0], c[1], c[2]);
    });
}

// An image's colours, after the solid, as cloud.cpp draws them.
static void cloud_points_kept()
{
    const Eye e = eye();
    const uint32_t* rgb;
    const double* xyz;
    int n = cloud_points(&rgb, &xyz);
    for (int i = 0; i < n; i++) {
        if (!sample_kept(e, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2])) continue;
        uint32_t c = rgb[i];
        double h, s, v;
        rgb_to_hsv(c >> 16, c >> 8 & 255, c & 255, &h, &s, &v);
        take(h, s, v, (c >> 16) / 255.0, (c >> 8 & 255) / 255.0, (c & 255) / 255.0);
        if (classes_on()) {
            uint32_t code = cloud_class_code(c);
            if (code & kClassDimmed)
                for (int k = 0; k < 3; k++) best.shown[k] = cloud_dim(best.shown[k]);
            else
                for (int k = 0; k < 3; k++) best.shown[k] = level((code >> (16 - 8 * k) & 255) / 255.0);
        } else if (cloud_inside && !cloud_inside->test(c)) {
            for (int k = 0; k < 3; k++) best.shown[k] = cloud_dim(best.shown[k]);
        }
    }
}

bool probe_pixel(int x, int y, Probe* p)
{
    if (x < 0 || x > 799 || y < 0 || y > 599) return false;
    px = x;
    py = y;
    cell = -1000.0f;
    hit = false;
    view = eye();
    set_grid();
    if (grey_axis_drawn()) grey_axis();
    solid_parts(outline_kept, surfaces_kept, leaves_kept, base_kept);
    if (cloud_colours) cloud_points_kept();
    if (hit) *p = best;
    return hit;
}
