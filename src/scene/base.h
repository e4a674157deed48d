// The black bottom face of the solid prism.
#pragma once

#include "colour/sectors.h"

// A row of the base's samples j = 1..n in sector k, all at height y, all of
// saturation s and value v: black.
struct BaseRow {
    int k, n;
    double y, s, v;
};

// The base's samples, for the frame to draw and the read-out to replay: the
// top face's main-pass samples moved down to y = 0, sector by sector, rows
// at t = 0.0025 i, i = 0..400, crossing the grid's hue fractions. For each
// row: act(row, place, hue), with place(j, &x, &z) the model point
// (x, 0, z) of sample j and hue(j) its hue in degrees.
template <class Act>
inline void base_passes(int ngrid, double gstep, Act&& act)
{
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        auto hue = [k, gstep](int j) { return 60.0 * (k + gstep * j); };
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            act(BaseRow{k, ngrid, 0.0, t, 0.0},
                [t](int j, double* x, double* z) {
                    *x = edge_x[j] * t;
                    *z = edge_z[j] * t;
                },
                hue);
        }
    }
}

void draw_prism_base();
