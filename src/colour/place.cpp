/*
 * Places an HSV colour by blending two hexagon corners, then scaling toward the axis.
 */
#include "colour/place.h"

#include "view/state.h"
#include "colour/sectors.h"

void colour_place(double h, double s, double v, double* x, double* y, double* z)
{
    int k = (int)(h / 60.0);
    // Clamped to 0..5, so h = 360 gives k = 5 with f = 1, which lands on corner 0.
    k = k < 0 ? 0 : k > 5 ? 5 : k;
    double f = (h - 60.0 * k) / 60.0;
    double ax, az, bx, bz;
    corner(k, &ax, &az);
    corner((k + 1) % 6, &bx, &bz);
    double px = ax * (1.0 - f) + bx * f;
    double pz = az * (1.0 - f) + bz * f;
    if (prism) {
        *x = px * s;
        *z = pz * s;
    } else {
        *x = px * s * v;
        *z = pz * s * v;
    }
    *y = v;
}
