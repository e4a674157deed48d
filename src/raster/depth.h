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

// One row of samples at a common height y, depth-tested together: the caller
// fills x and z of samples 1..n (numbered by the loop index that made them),
// row_test() lists the ones to draw, in order, and the caller sends them.
// Projecting the whole row first, with nothing but arithmetic, lets the
// compiler do two samples at a time; the depth buffer is then read and
// written one sample at a time, in order, as samples of a row may share
// pixels.
struct Row {
    int n;
    double x[401], z[401];
    int ix[401], iy[401];
    double d[401];
    int hits;
    int hit[400];
};

inline void row_test(Row* r, const Eye& e, double y)
{
    double yst = y * e.st, yct = y * e.ct;
    for (int j = 1; j <= r->n; j++)
        zproject(e, r->x[j], yst, yct, r->z[j], &r->ix[j], &r->iy[j], &r->d[j]);
    int h = 0;
    for (int j = 1; j <= r->n; j++) {
        r->hit[h] = j;
        h += zkeep(r->ix[j], r->iy[j], r->d[j]);
    }
    r->hits = h;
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
