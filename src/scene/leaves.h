// The tree view: six flat constant-hue leaves meeting at the value axis.
#pragma once

#include "view/state.h"
#include "colour/sectors.h"

// A row of leaf k's samples j = 1..n, all at height y, all of value v and
// hue h degrees. A sample's channels are 'full' where corner_hue[k] is 1 and
// 'reduced' elsewhere.
struct LeafRow {
    int k, n;
    double y, v, h;
};

// A sample's saturation and the two components of its colour.
struct LeafColour {
    double s, full, reduced;
};

// Leaf k's samples, for the frame to draw and the read-out to replay: rows
// at the levels t = tstep * i, i = 0..nt, each crossing the width fractions
// w = wstep * j, j = 1..nw, from the value axis outward. The sample lies at
// F (1 - t) w + V t w, with V the leaf's corner and F its foot (the apex for
// the hexcone, V itself for the prism); its colour has value t and
// saturation w, the full channels formed as t w + t (1 - w). For each row:
//   act(row, place, colour)
// with place(j, &x, &z) the model point (x, row.y, z) of sample j and
// colour(j) its LeafColour.
template <class Act>
inline void leaf_rows(int k, int nt, double tstep, int nw, double wstep, Act&& act)
{
    double vx, vz;
    corner(k, &vx, &vz);
    for (int i = 0; i <= nt; i++) {
        double t = tstep * i;
        double u = 1.0 - t;
        LeafRow row{k, nw, t, t, 60.0 * k};
        auto colour = [t, wstep](int j) {
            double w = wstep * j;
            double reduced = t * (1.0 - w);
            return LeafColour{w, t * w + reduced, reduced};
        };
        if (prism) {
            act(row,
                [=](int j, double* x, double* z) {
                    double tw = t * (wstep * j), uw = u * (wstep * j);
                    *x = vx * uw + vx * tw;
                    *z = vz * uw + vz * tw;
                },
                colour);
        } else {
            act(row,
                [=](int j, double* x, double* z) {
                    double tw = t * (wstep * j);
                    *x = vx * tw;
                    *z = vz * tw;
                },
                colour);
        }
    }
}

// Leaf by leaf: the main pass (401 fine levels by the grid's widths), and in
// wireframe mode the ring pass (the grid's levels by 400 fine widths).
template <class Act>
inline void leaf_passes(int ngrid, double gstep, Act&& act)
{
    for (int k = 0; k < 6; k++) {
        leaf_rows(k, 400, 0.0025, ngrid, gstep, act);
        if (surface == 0) leaf_rows(k, ngrid, gstep, 400, 0.0025, act);
    }
}

void draw_tree_leaves();
