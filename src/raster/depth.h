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

// Sends a colour level triple as the current colour (alpha 0).
inline void level_colour(int ir, int ig, int ib)
{
    glColor4f((float)(ir / 255.0), (float)(ig / 255.0), (float)(ib / 255.0), 0.0f);
}

// Projects (x, y, z) and returns its cell of zbuf if the pixel lies on the
// raster and the sample is strictly nearer than what the cell holds, else
// null; *d receives the depth. The pixel row and the depth share x*sp + z*cp,
// formed once: the results are bit-identical to proj() and getz().
inline float* zcell(double x, double y, double z, int* ix, int* iy, double* d)
{
    double b = x * sp + z * cp;
    *ix = (int)(((double)ixc + (x * cp - z * sp) * scale) + 0.5);
    *iy = (int)(((double)iyc - (y * st - b * ct) * scale) + 0.5);
    if ((unsigned)*ix > 799u || (unsigned)*iy > 599u) return nullptr;
    *d = y * ct + b * st;
    float* cell = &zbuf[*ix][*iy];
    return *d > (double)*cell ? cell : nullptr;
}

// Draws a sample that zcell() accepted: its colour, its pixel, its depth.
inline void zemit(float* cell, int ix, int iy, double d, double r, double g, double b)
{
    int ir, ig, ib;
    rgb(r, g, b, &ir, &ig, &ib);
    level_colour(ir, ig, ib);
    glVertex2i(ix, iy);
    *cell = (float)d;
}

// Plots (x, y, z) in colour (r, g, b) if it is strictly nearer than what its
// pixel holds, so of equal depths the first drawn stays. Must be called inside
// a GL_POINTS batch.
inline void zpoint(double x, double y, double z, double r, double g, double b)
{
    int ix, iy;
    double d;
    if (float* cell = zcell(x, y, z, &ix, &iy, &d)) zemit(cell, ix, iy, d, r, g, b);
}

// zemit() for a black sample: black is level 0 on both colour paths.
inline void zemit_black(float* cell, int ix, int iy, double d)
{
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    glVertex2i(ix, iy);
    *cell = (float)d;
}
