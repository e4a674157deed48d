#include "scene/base.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/sectors.h"

// The top face's main-pass samples moved down to y = 0, all black.
void draw_prism_base()
{
    int ix, iy;
    double d;
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            for (int j = 1; j <= ngrid; j++) {
                if (float* cell = zcell(edge_x[j] * t, 0.0, edge_z[j] * t, &ix, &iy, &d))
                    zemit_black(cell, ix, iy, d);
            }
        }
    }
}
