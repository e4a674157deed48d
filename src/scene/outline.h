// The outline view: the solid as its outline only, in its own colours, so
// that a picture's cloud inside it is seen whole. The hexcone shows its top
// rim and the six edges down to the apex, the prism its top and bottom rims
// and six upright edges, the tree each leaf's outer edges; the frame adds
// the grey value axis, which is every leaf's inner edge.
#pragma once

#include "view/state.h"
#include "colour/sectors.h"

// Every sample of the outline in the order drawn, 400 to a rim's sector or
// an edge: f(x, y, z, h, s, v, c) with the model point, the hue in degrees,
// saturation and value, and the colour's components c[3] (0..1). The frame
// draws them and the read-out replays them.
template <class F>
void outline_samples(F f)
{
    for (int k = 0; k < 6; k++) {
        double vx, vz;
        corner(k, &vx, &vz);
        const int* hue = corner_hue[k];
        const SectorColours& sc = sector_colours[k];
        double ax = vx, az = vz, bx, bz;
        corner((k + 1) % 6, &bx, &bz);
        double c[3];
        // The edge at hue 60 k, saturation 1, from black up to the full hue.
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            double x = prism ? vx : vx * t, z = prism ? vz : vz * t;
            for (int ch = 0; ch < 3; ch++) c[ch] = hue[ch] ? t : 0.0;
            f(x, t, z, 60.0 * k, 1.0, t, c);
        }
        if (tree == 1) {
            // The leaf's top edge, from the axis out, and the prism's
            // leaf's bottom edge.
            for (int bottom = 0; bottom <= prism; bottom++)
                for (int j = 1; j <= 400; j++) {
                    double w = 0.0025 * j, t = bottom ? 0.0 : 1.0;
                    double reduced = t * (1.0 - w);
                    double full = t * w + reduced;
                    for (int ch = 0; ch < 3; ch++) c[ch] = hue[ch] ? full : reduced;
                    f(vx * w, t, vz * w, 60.0 * k, w, t, c);
                }
            continue;
        }
        // The rims of sector k: the top one, and the prism's bottom one.
        for (int bottom = 0; bottom <= prism; bottom++)
            for (int j = 1; j <= 400; j++) {
                double s = 0.0025 * j, t = bottom ? 0.0 : 1.0;
                double x = ax * (1.0 - s) + bx * s, z = az * (1.0 - s) + bz * s;
                c[sc.full] = t;
                c[sc.reduced] = 0.0;
                c[sc.varying] = (sc.rising ? s : 1.0 - s) * t;
                f(x, t, z, 60.0 * (k + s), 1.0, t, c);
            }
    }
}

void draw_outline();
