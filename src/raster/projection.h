// Orthographic projection of model points to pixels of the 800 x 600 raster,
// and their depth toward the viewer (larger is nearer).
#pragma once

#include "view/state.h"
#include "raster/truncate.h"

// The projection constants of the current view. A sampling loop takes a copy
// so that they stay in registers across the graphics calls.
struct Eye {
    double sp, cp, st, ct, scale, xc, yc;
};
inline Eye eye()
{
    return Eye{sp, cp, st, ct, scale, (double)ixc, (double)iyc};
}

// Pixel and depth of (x, y, z), with y * st and y * ct given (a row of
// samples shares them): the screen-right and screen-up components, scaled,
// offset to the origin pixel and rounded half up by truncation, and the
// component toward the viewer. The pixel row and the depth share
// x * sp + z * cp, formed once.
inline void zproject(const Eye& e, double x, double yst, double yct, double z, int* ix, int* iy,
                     double* d)
{
    double b = x * e.sp + z * e.cp;
    *ix = truncate_int((e.xc + (x * e.cp - z * e.sp) * e.scale) + 0.5);
    *iy = truncate_int((e.yc - (yst - b * e.ct) * e.scale) + 0.5);
    *d = yct + b * e.st;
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
