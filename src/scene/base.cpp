#include "scene/base.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "colour/sectors.h"

// The top face's main-pass samples moved down to y = 0, all black.
template <bool Keep>
static void base()
{
    const Eye e = eye();
    Row row;
    row.n = ngrid;
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            for (int j = 1; j <= ngrid; j++) {
                row.x[j] = edge_x[j] * t;
                row.z[j] = edge_z[j] * t;
            }
            row_test(&row, e, 0.0);
            for (int h = 0; h < row.hits; h++) solid_draw<Keep>(row.ix[row.hit[h]], row.iy[row.hit[h]], 0, 0, 0);
        }
    }
}

void draw_prism_base()
{
    if (!kept_recording)
        base<false>();
    else
        base<true>();
}
