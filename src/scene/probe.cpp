#include "scene/probe.h"

#include "view/state.h"
#include "colour/colour_text.h"
#include "image/colour_set.h"
#include "raster/depth.h"
#include "scene/axes.h"
#include "scene/cloud.h"
#include "scene/outline.h"
#include "colour/sectors.h"

static int px, py;       // the pixel probed
static float cell;       // its depth-buffer cell, replayed
static bool hit;
static Probe best;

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

// Whether a row of samples at height y, from (x1, z1) to (xn, zn), can reach
// the probed pixel: its samples lie on the segment between its end samples,
// so their pixels lie in the end pixels' box (a pixel of slack for rounding).
static bool reaches(const Eye& e, double x1, double z1, double xn, double zn, double y)
{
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

// The grey value axis of the wireframe: written into the depth buffer
// without a test, before the solid.
static void grey_axis()
{
    for (int i = 0; i <= 400; i++) {
        double y = i * 0.0025;
        int ix, iy;
        proj(0.0, y, 0.0, &ix, &iy);
        if (ix != px || iy != py) continue;
        cell = (float)getz(0.0, y, 0.0);
        take(0.0, 0.0, y, y, y, y);
        int l = grey_axis_level(y);
        for (int c = 0; c < 3; c++) best.model[c] = best.shown[c] = l;
    }
}

// Sector k's rows as surfaces.cpp draws them, after edge_table(k, step, n).
static void surface_rows(int k, int nt, double tstep, double step, int n)
{
    const SectorColours& sc = sector_colours[k];
    const Eye e = eye();
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;
        double c[3];
        if (reaches(e, edge_x[1] * t, edge_z[1] * t, edge_x[n] * t, edge_z[n] * t, 1.0))
            for (int j = 1; j <= n; j++)
                if (sample_kept(e, edge_x[j] * t, 1.0, edge_z[j] * t)) {
                    c[sc.full] = 1.0;
                    c[sc.reduced] = u;
                    c[sc.varying] = edge_p[j] * u + edge_q[j];
                    take(60.0 * (k + step * j), t, 1.0, c[0], c[1], c[2]);
                }
        double x1 = edge_x[1] * t, z1 = edge_z[1] * t, xn = edge_x[n] * t, zn = edge_z[n] * t;
        if (prism) {
            x1 = edge_x[1] * t + edge_x[1] * u;
            z1 = edge_z[1] * t + edge_z[1] * u;
            xn = edge_x[n] * t + edge_x[n] * u;
            zn = edge_z[n] * t + edge_z[n] * u;
        }
        if (!reaches(e, x1, z1, xn, zn, t)) continue;
        for (int j = 1; j <= n; j++) {
            double x = edge_x[j] * t, z = edge_z[j] * t;
            if (prism) {
                x = edge_x[j] * t + edge_x[j] * u;
                z = edge_z[j] * t + edge_z[j] * u;
            }
            if (sample_kept(e, x, t, z)) {
                c[sc.full] = t;
                c[sc.reduced] = 0.0;
                c[sc.varying] = edge_q[j] * t;
                take(60.0 * (k + step * j), 1.0, t, c[0], c[1], c[2]);
            }
        }
    }
}

// Leaf k's rows as leaves.cpp draws them.
static void leaf_rows(int k, int nt, double tstep, int nw, double wstep)
{
    const int* hue = corner_hue[k];
    double vx, vz;
    corner(k, &vx, &vz);
    const Eye e = eye();
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;
        double ends[2][2];
        for (int end = 0; end < 2; end++) {
            int j = end == 0 ? 1 : nw;
            double tw = t * (wstep * j);
            ends[end][0] = vx * tw;
            ends[end][1] = vz * tw;
            if (prism) {
                double uw = u * (wstep * j);
                ends[end][0] = vx * uw + ends[end][0];
                ends[end][1] = vz * uw + ends[end][1];
            }
        }
        if (!reaches(e, ends[0][0], ends[0][1], ends[1][0], ends[1][1], t)) continue;
        for (int j = 1; j <= nw; j++) {
            double w = wstep * j;
            double tw = t * w;
            double x = vx * tw, z = vz * tw;
            if (prism) {
                double uw = u * (wstep * j);
                x = vx * uw + x;
                z = vz * uw + z;
            }
            if (sample_kept(e, x, t, z)) {
                double reduced = t * (1.0 - w);
                double full = t * w + reduced;
                take(60.0 * k, w, t, hue[0] ? full : reduced, hue[1] ? full : reduced,
                     hue[2] ? full : reduced);
            }
        }
    }
}

// The prism's base as base.cpp draws it, after edge_table(k, step, n).
static void base_rows(int k, double step, int n)
{
    const Eye e = eye();
    for (int i = 0; i <= 400; i++) {
        double t = 0.0025 * i;
        if (!reaches(e, edge_x[1] * t, edge_z[1] * t, edge_x[n] * t, edge_z[n] * t, 0.0)) continue;
        for (int j = 1; j <= n; j++)
            if (sample_kept(e, edge_x[j] * t, 0.0, edge_z[j] * t))
                take(60.0 * (k + step * j), t, 0.0, 0.0, 0.0, 0.0);
    }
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
        if (cloud_inside && !cloud_inside->test(c))
            for (int k = 0; k < 3; k++) best.shown[k] = cloud_dim(best.shown[k]);
    }
}

bool probe_pixel(int x, int y, Probe* p)
{
    if (x < 0 || x > 799 || y < 0 || y > 599) return false;
    px = x;
    py = y;
    cell = -1000.0f;
    hit = false;
    int n = surface == 1 ? 200 : 10;
    double step = surface == 1 ? 0.005 : 0.1;
    if (surface == 0 || outline == 1) grey_axis();
    if (outline == 1) {
        outline_kept();
        if (cloud_colours) cloud_points_kept();
        if (hit) *p = best;
        return hit;
    }
    for (int k = 0; k < 6; k++) {
        if (tree == 1) {
            leaf_rows(k, 400, 0.0025, n, step);
            if (surface == 0) leaf_rows(k, n, step, 400, 0.0025);
            continue;
        }
        edge_table(k, step, n);
        surface_rows(k, 400, 0.0025, step, n);
        if (surface == 0) {
            edge_table(k, 0.0025, 400);
            surface_rows(k, n, step, 0.0025, 400);
        }
    }
    if (surface == 1 && prism == 1 && tree == 0)
        for (int k = 0; k < 6; k++) {
            edge_table(k, step, n);
            base_rows(k, step, n);
        }
    if (cloud_colours) cloud_points_kept();
    if (hit) *p = best;
    return hit;
}
