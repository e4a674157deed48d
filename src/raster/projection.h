// Orthographic projection of model points to pixels of the 800 x 600 raster,
// and their depth toward the viewer (larger is nearer).
#pragma once

#include "app/state.h"

// Pixel of (x, y, z): the screen-right and screen-up components, scaled,
// offset to the origin pixel and rounded half up by truncation.
inline void proj(double x, double y, double z, int* ix, int* iy)
{
    double a = x * cp - z * sp;
    *ix = (int)(((double)ixc + a * scale) + 0.5);
    double b = x * sp + z * cp;
    double c = y * st - b * ct;
    *iy = (int)(((double)iyc - c * scale) + 0.5);
}

inline double getz(double x, double y, double z)
{
    return y * ct + (x * sp + z * cp) * st;
}
