#include "scene/base.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/sectors.h"

// The top face's main-pass samples moved down to y = 0, all black.
void draw_prism_base()
{
    const Eye e = eye();
    Row row;
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            row.n = 0;
            for (int j = 1; j <= ngrid; j++) row_test(&row, e, j, edge_x[j] * t, 0.0, edge_z[j] * t);
            for (int h = 0; h < row.n; h++) zdraw_black(row.ix[h], row.iy[h]);
        }
    }
}
