// The outer surfaces of the solid: top face and six side walls (hexcone or
// prism), each sample in its own HSV colour.
#pragma once

#include "view/state.h"
#include "colour/sectors.h"

// A row of sector k's samples j = 1..n, all at height y, all of saturation
// s and value v. Of a sample's colour, channel sector_colours[k].full
// carries 'full' and .reduced carries 'reduced' along the whole row; the
// third channel varies from sample to sample. 'moved' is false where the
// samples lie where the last row's did.
struct SectorRow {
    int k, n;
    double y, s, v;
    double full, reduced;
    bool moved;
};

// Sector k's samples, for the frame to draw and the read-out to replay:
// rows at the levels t = tstep * i, i = 0..nt, each crossing the n hue
// fractions step * j of the edge table, which edge_table(k, step, n) has
// filled; first the top face (saturation t, value 1), then the side wall
// (saturation 1, value t) at the same t. For each row, in order:
//   act(row, place, varying, hue)
// with place(j, &x, &z) the model point (x, row.y, z) of sample j,
// varying(j) its third channel and hue(j) its hue in degrees.
template <class Act>
inline void sector_rows(int k, int nt, double tstep, double step, int n, Act&& act)
{
    auto hue = [k, step](int j) { return 60.0 * (k + step * j); };
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;
        auto face = [t](int j, double* x, double* z) {
            *x = edge_x[j] * t;
            *z = edge_z[j] * t;
        };
        act(SectorRow{k, n, 1.0, t, 1.0, 1.0, u, true}, face, [u](int j) { return edge_p[j] * u + edge_q[j]; },
            hue);
        auto wall = [t](int j) { return edge_q[j] * t; };
        if (prism) {
            auto upright = [t, u](int j, double* x, double* z) {
                *x = edge_x[j] * t + edge_x[j] * u;
                *z = edge_z[j] * t + edge_z[j] * u;
            };
            act(SectorRow{k, n, t, 1.0, t, t, 0.0, true}, upright, wall, hue);
        } else {
            // The hexcone's wall point at level t is the top face's.
            act(SectorRow{k, n, t, 1.0, t, t, 0.0, false}, face, wall, hue);
        }
    }
}

// Sector by sector: the main pass (401 fine levels by the grid's hue
// fractions), and in wireframe mode the ring pass (the grid's levels by 400
// fine hue fractions), which draws the rings of constant level.
template <class Act>
inline void sector_passes(int ngrid, double gstep, Act&& act)
{
    for (int k = 0; k < 6; k++) {
        edge_table(k, gstep, ngrid);
        sector_rows(k, 400, 0.0025, gstep, ngrid, act);
        if (surface == 0) {
            edge_table(k, 0.0025, 400);
            sector_rows(k, ngrid, gstep, 0.0025, 400, act);
        }
    }
}

void draw_outer_surfaces();
