#include "scene/leaves.h"

#include "view/state.h"
#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "colour/sectors.h"

// Rows of leaf k at the levels t = tstep * i, i = 0..nt, each crossing the
// width fractions w = wstep * j, j = 1..nw, from the value axis outward. The
// sample lies at F (1 - t) w + V t w, with V the leaf's corner and F its foot
// (the apex for the hexcone, V itself for the prism); its colour has value t
// and saturation w, the full channels formed as t w + t (1 - w). Each row is
// depth-tested first and its drawn samples sent afterwards, in order.
template <bool Keep>
static void rows(int k, int nt, double tstep, int nw, double wstep)
{
    const int* hue = corner_hue[k];
    double vx, vz;
    corner(k, &vx, &vz);
    const Eye e = eye();
    Row row;
    row.n = nw;
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;
        for (int j = 1; j <= nw; j++) {
            double w = wstep * j;
            double tw = t * w;
            row.x[j] = vx * tw;
            row.z[j] = vz * tw;
        }
        if (prism) {
            for (int j = 1; j <= nw; j++) {
                double uw = u * (wstep * j);
                row.x[j] = vx * uw + row.x[j];
                row.z[j] = vz * uw + row.z[j];
            }
        }
        row_test(&row, e, t);
        for (int h = 0; h < row.hits; h++) {
            int j = row.hit[h];
            double w = wstep * j;
            double reduced = t * (1.0 - w);
            double full = t * w + reduced;
            int lf = level(full), lr = level(reduced);
            solid_draw<Keep>(row.ix[j], row.iy[j], hue[0] ? lf : lr, hue[1] ? lf : lr, hue[2] ? lf : lr);
        }
    }
}

// Leaf by leaf: the main pass (401 fine levels by the grid's widths), and in
// wireframe mode the ring pass (the grid's levels by 400 fine widths).
template <bool Keep>
static void leaves()
{
    for (int k = 0; k < 6; k++) {
        rows<Keep>(k, 400, 0.0025, ngrid, gstep);
        if (surface == 0) rows<Keep>(k, ngrid, gstep, 400, 0.0025);
    }
}

void draw_tree_leaves()
{
    if (!kept_recording)
        leaves<false>();
    else
        leaves<true>();
}
