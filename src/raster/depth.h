// The depth buffer and the depth-tested plot through which every sample of
// the solid passes.
#pragma once

#include <GL/gl.h>

#include "raster/colour.h"
#include "raster/projection.h"

// Nearest depth drawn so far at each pixel, indexed [x][y]; -1000 is empty.
extern float zbuf[800][600];

// Empties every cell of zbuf.
void zclear();

// level / 255.0 rounded to single precision, for every level, so that a
// drawn sample costs no division.
struct LevelTable {
    float v[256];
};
constexpr LevelTable make_level_table()
{
    LevelTable t{};
    for (int i = 0; i < 256; i++) t.v[i] = (float)(i / 255.0);
    return t;
}
inline constexpr LevelTable level_table = make_level_table();

// Sends a colour level triple as the current colour (alpha 0).
inline void level_colour(int ir, int ig, int ib)
{
    glColor4f(level_table.v[ir], level_table.v[ig], level_table.v[ib], 0.0f);
}

// The depth test of one sample, without a branch on its outcome: keeps the
// nearer depth in the cell of (ix, iy) and tells whether d is strictly nearer
// than what the cell held, so of equal depths the first drawn stays. Rounding
// keeps order, so the nearer of the two as floats is exactly what a drawn
// sample stores, and a dropped one leaves the cell as it is. A pixel off the
// raster is dropped and touches no cell.
inline bool zkeep(int ix, int iy, double d)
{
    if ((unsigned)ix > 799u || (unsigned)iy > 599u) return false;
    float* cell = &zbuf[ix][iy];
    float old = *cell, fd = (float)d;
    *cell = old < fd ? fd : old;
    return d > (double)old;
}

// One row of samples 1..n at a common height y, depth-tested together:
// row_test() projects them and lists the ones to draw, in order, and the
// caller sends them. Projecting the whole row first, with nothing but
// arithmetic, lets the compiler do two samples at a time; the depth buffer
// is then read and written one sample at a time, in order, as samples of a
// row may share pixels.
struct Row {
    int n;
    double x[401], z[401];  // for a caller that places the samples beforehand
    int ix[401], iy[401];
    double b[401];   // zproject_across()'s b, for the same samples at another height
    double d[401];
    int hits;
    int hit[400];
};

// Whether a pixel is inside the raster by two pixels.
inline bool well_inside(int ix, int iy)
{
    return (unsigned)ix - 2u <= 795u && (unsigned)iy - 2u <= 595u;
}

// The depth test of a projected row, sample by sample in order, as zkeep()
// does it. The samples of a row lie on the segment between its end samples,
// so their pixels lie in the end pixels' box, give or take a pixel of
// rounding: when both ends are two pixels inside the raster, so is every
// sample, and the test needs no bounds. The loop waits on the cells it has
// just written (neighbouring samples often share one), not on its
// arithmetic, so the cell's offset and the depth as stored are formed here
// rather than in the projection, which runs at its arithmetic's pace.
inline void row_depth(Row* r)
{
    const int n = r->n;
    int h = 0;
    if (well_inside(r->ix[1], r->iy[1]) && well_inside(r->ix[n], r->iy[n])) {
        float* zcell = &zbuf[0][0];
        int* hit = r->hit;
        for (int j = 1; j <= n; j++) {
            float* c = zcell + (r->ix[j] * 600 + r->iy[j]);
            float old = *c, fd = (float)r->d[j];
            *c = old < fd ? fd : old;
            *hit = j;
            hit += r->d[j] > (double)old;
        }
        h = hit - r->hit;
    } else {
        for (int j = 1; j <= n; j++) {
            r->hit[h] = j;
            h += zkeep(r->ix[j], r->iy[j], r->d[j]);
        }
    }
    r->hits = h;
}

// Projects and depth-tests the row whose sample j is at the model point
// (x, y, z) that place(j, &x, &z) gives; with Again, keeps what
// row_test_at() needs to test the same samples at another height.
template <bool Again = false, class Place>
inline void row_test(Row* r, const Eye e, double y, int n, Place place)
{
    double yst = y * e.st, yct = y * e.ct;
    r->n = n;
    for (int j = 1; j <= n; j++) {
        double x, z, b;
        place(j, &x, &z);
        zproject_across(e, x, z, &r->ix[j], &b);
        zproject_up(e, b, yst, yct, &r->iy[j], &r->d[j]);
        if (Again) r->b[j] = b;
    }
    row_depth(r);
}

// row_test() for the last row's samples (tested with Again) moved to
// height y: their pixel columns and b stay.
inline void row_test_at(Row* r, const Eye e, double y)
{
    double yst = y * e.st, yct = y * e.ct;
    for (int j = 1; j <= r->n; j++) zproject_up(e, r->b[j], yst, yct, &r->iy[j], &r->d[j]);
    row_depth(r);
}

// Sends a sample that passed the depth test: its colour, as levels, and its
// pixel.
inline void zdraw(int ix, int iy, int ir, int ig, int ib)
{
    level_colour(ir, ig, ib);
    glVertex2i(ix, iy);
}

// Plots (x, y, z) in colour (r, g, b) if it is strictly nearer than what its
// pixel holds, so of equal depths the first drawn stays. Must be called inside
// a GL_POINTS batch.
inline void zpoint(double x, double y, double z, double r, double g, double b)
{
    const Eye e = eye();
    int ix, iy;
    double d;
    zproject(e, x, y * e.st, y * e.ct, z, &ix, &iy, &d);
    if (zkeep(ix, iy, d)) {
        int ir, ig, ib;
        rgb(r, g, b, &ir, &ig, &ib);
        zdraw(ix, iy, ir, ig, ib);
    }
}

// zdraw() for a black sample: black is level 0 on both colour paths.
inline void zdraw_black(int ix, int iy)
{
    zdraw(ix, iy, 0, 0, 0);
}
