#include "scene/surfaces.h"

#include "app/state.h"
#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/sectors.h"

// Rows of sector k at the levels t = tstep * i, i = 0..nt, each row crossing
// the n hue fractions of the edge table: first the top face (saturation t,
// value 1), then the side wall (saturation 1, value t) at the same t.
// Colours are formed only for samples that pass the depth test.
static void rows(int k, int nt, double tstep, int n)
{
    const SectorColours& sc = sector_colours[k];
    int ix, iy;
    double d, c[3];
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;
        for (int j = 1; j <= n; j++) {
            double x = edge_x[j] * t, z = edge_z[j] * t;
            if (float* cell = zcell(x, 1.0, z, &ix, &iy, &d)) {
                c[sc.full] = 1.0;
                c[sc.reduced] = u;
                c[sc.varying] = edge_p[j] * u + edge_q[j];
                zemit(cell, ix, iy, d, c[0], c[1], c[2]);
            }
        }
        for (int j = 1; j <= n; j++) {
            double x = edge_x[j] * t, z = edge_z[j] * t;
            if (prism) {
                x = x + edge_x[j] * u;
                z = z + edge_z[j] * u;
            }
            if (float* cell = zcell(x, t, z, &ix, &iy, &d)) {
                c[sc.full] = t;
                c[sc.reduced] = 0.0;
                c[sc.varying] = edge_q[j] * t;
                zemit(cell, ix, iy, d, c[0], c[1], c[2]);
            }
        }
    }
}

// Sector by sector: the main pass (401 fine levels by the grid's hue
// fractions), and in wireframe mode the ring pass (the grid's levels by 400
// fine hue fractions), which draws the rings of constant level.
void draw_outer_surfaces()
{
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        rows(k, 400, 0.0025, ngrid);
        if (surface == 0) {
            edge_table(k, 0.0025, 400);
            rows(k, ngrid, gstep, 400);
        }
    }
}
