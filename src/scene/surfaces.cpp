#include "scene/surfaces.h"

#include "view/state.h"
#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "colour/sectors.h"

// Rows of sector k at the levels t = tstep * i, i = 0..nt, each row crossing
// the n hue fractions of the edge table: first the top face (saturation t,
// value 1), then the side wall (saturation 1, value t) at the same t.
// Each row is depth-tested first; its drawn samples are then sent in order,
// their colours formed only for them. Two of the three components are the
// same along a row, so only the varying one is converted per sample.
template <bool Keep>
static void rows(int k, int nt, double tstep, int n)
{
    const SectorColours& sc = sector_colours[k];
    const Eye e = eye();
    Row row;
    row.n = n;
    int l[3];
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;

        for (int j = 1; j <= n; j++) {
            row.x[j] = edge_x[j] * t;
            row.z[j] = edge_z[j] * t;
        }
        row_test(&row, e, 1.0);
        if (row.hits) {
            l[sc.full] = level(1.0);
            l[sc.reduced] = level(u);
        }
        for (int h = 0; h < row.hits; h++) {
            int j = row.hit[h];
            l[sc.varying] = level(edge_p[j] * u + edge_q[j]);
            solid_draw<Keep>(row.ix[j], row.iy[j], l[0], l[1], l[2]);
        }

        if (prism) {
            for (int j = 1; j <= n; j++) {
                row.x[j] = edge_x[j] * t + edge_x[j] * u;
                row.z[j] = edge_z[j] * t + edge_z[j] * u;
            }
        }  // the hexcone's wall point at level t is the top face's, kept in the row
        row_test(&row, e, t);
        if (row.hits) {
            l[sc.full] = level(t);
            l[sc.reduced] = level(0.0);
        }
        for (int h = 0; h < row.hits; h++) {
            int j = row.hit[h];
            l[sc.varying] = level(edge_q[j] * t);
            solid_draw<Keep>(row.ix[j], row.iy[j], l[0], l[1], l[2]);
        }
    }
}

// Sector by sector: the main pass (401 fine levels by the grid's hue
// fractions), and in wireframe mode the ring pass (the grid's levels by 400
// fine hue fractions), which draws the rings of constant level.
template <bool Keep>
static void sectors()
{
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        rows<Keep>(k, 400, 0.0025, ngrid);
        if (surface == 0) {
            edge_table(k, 0.0025, 400);
            rows<Keep>(k, ngrid, gstep, 400);
        }
    }
}

void draw_outer_surfaces()
{
    if (!kept_recording)
        sectors<false>();
    else
        sectors<true>();
}
