// Orthographic projection of model points to pixels of the 800 x 600 raster,
// and their depth toward the viewer (larger is nearer).
#pragma once

#include "view/state.h"
#include "numeric/truncate.h"

// The projection constants of the current view. A sampling loop takes a copy
// so that they stay in registers across the graphics calls.
struct Eye {
    double sp, cp, st, ct, scale, xc, yc;
};
inline Eye eye()
{
    return Eye{sp, cp, st, ct, scale, (double)ixc, (double)iyc};
}

// The part of the projection of (x, y, z) that does not depend on the
// height y: the pixel column, the screen-right component scaled, offset to
// the origin pixel and rounded half up by truncation; and b = x * sp + z * cp,
// which the pixel row and the depth share, formed once.
inline void zproject_across(const Eye& e, double x, double z, int* ix, double* b)
{
    *b = x * e.sp + z * e.cp;
    *ix = truncate_int((e.xc + (x * e.cp - z * e.sp) * e.scale) + 0.5);
}

// The rest, with y * st and y * ct given (a row of samples shares them): the
// pixel row from the screen-up component, and the depth, the component
// toward the viewer.
inline void zproject_up(const Eye& e, double b, double yst, double yct, int* iy, double* d)
{
    *iy = truncate_int((e.yc - (yst - b * e.ct) * e.scale) + 0.5);
    *d = yct + b * e.st;
}

// Pixel and depth of (x, y, z), with y * st and y * ct given.
inline void zproject(const Eye& e, double x, double yst, double yct, double z, int* ix, int* iy,
                     double* d)
{
    double b;
    zproject_across(e, x, z, ix, &b);
    zproject_up(e, b, yst, yct, iy, d);
}

inline void proj(double x, double y, double z, int* ix, int* iy)
{
    double d;
    zproject(eye(), x, y * st, y * ct, z, ix, iy, &d);
}

inline double getz(double x, double y, double z)
{
    int ix, iy;
    double d;
    zproject(eye(), x, y * st, y * ct, z, &ix, &iy, &d);
    return d;
}
