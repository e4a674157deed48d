#include "scene/range_shape.h"

#include <cmath>

#include "app/state.h"
#include "colour/place.h"
#include "raster/depth.h"
#include "scene/marks.h"

bool range_shown = false;
HsvRange range_shape = {0.0, 360.0, 0.0, 100.0, 0.0, 100.0};

// The line's pixels: its core, in the order traced, and a record of which
// pixels are taken (1 core, 2 edge) so that each is sent once. Only the
// cells set are cleared again, so a frame costs the line, not the raster.
static const int core_max = 16384;
static int core_x[core_max], core_y[core_max], ncore;
static unsigned char taken[600][800];

// Pixels along an edge in a dash and in a gap, where the solid hides it.
static const int dash = 4;

// Traces one edge of the region: n + 1 points from (h, s, v) to (h + dh,
// s + ds, v + dv), hue in degrees (past 360 it comes round again),
// saturation and value 0..1. A pixel hidden by what the frame holds there
// is kept only in the dashes; the dashes count the edge's own pixels.
static void edge(const Eye& e, double h, double s, double v, double dh, double ds, double dv, int n)
{
    int last_x = -1, last_y = -1, run = 0;
    for (int i = 0; i <= n; i++) {
        double f = (double)i / n;
        double hh = h + dh * f;
        if (hh >= 360.0) hh -= 360.0;
        double x, y, z;
        colour_place(hh, s + ds * f, v + dv * f, &x, &y, &z);
        int ix, iy;
        double d;
        zproject(e, x, y * e.st, y * e.ct, z, &ix, &iy, &d);
        if (ix == last_x && iy == last_y) continue;
        last_x = ix;
        last_y = iy;
        run++;
        if ((unsigned)ix > 799u || (unsigned)iy > 599u || taken[iy][ix]) continue;
        bool hidden = zbuf[ix][iy] > d + hidden_by;
        if (hidden && (run - 1) / dash % 2 == 1) continue;
        if (ncore == core_max) return;
        taken[iy][ix] = 1;
        core_x[ncore] = ix;
        core_y[ncore] = iy;
        ncore++;
    }
}

// Points enough that neighbours lie within half a pixel: 'length' bounds
// the edge's length in the model, which the view shortens but never
// lengthens.
static int points(double length)
{
    int n = (int)std::ceil(length * scale * 2.0) + 1;
    return n > 4000 ? 4000 : n;
}

// The region's edges between hues h1 and h1 + span: the hue arcs at its four
// corners of saturation and value, and where the band has ends, the edges
// along saturation and along value at each end.
static void region(const Eye& e, const HsvRange& r, bool ends)
{
    double h1 = r.h1, span = r.h1 <= r.h2 ? r.h2 - r.h1 : 360.0 - r.h1 + r.h2;
    double s[2] = {r.s1 / 100.0, r.s2 / 100.0}, v[2] = {r.v1 / 100.0, r.v2 / 100.0};
    for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++) {
            double rim = r0 * s[a] * (prism ? 1.0 : v[b]);
            edge(e, h1, s[a], v[b], span, 0.0, 0.0, points(rim * span / 60.0));
        }
    if (!ends) return;
    for (double h : {r.h1, r.h2}) {
        if (h >= 360.0) h -= 360.0;
        for (int b = 0; b < 2; b++)
            edge(e, h, s[0], v[b], 0.0, s[1] - s[0], 0.0, points(r0 * (s[1] - s[0]) * (prism ? 1.0 : v[b])));
        for (int a = 0; a < 2; a++)
            edge(e, h, s[a], v[0], 0.0, 0.0, v[1] - v[0], points((r0 * s[a] + 1.0) * (v[1] - v[0])));
    }
}

static bool whole_circle(const HsvRange& r)
{
    return r.h1 <= r.h2 && r.h2 - r.h1 >= 360.0;
}

static bool hue_in(const HsvRange& r, double h)
{
    return r.h1 <= r.h2 ? h >= r.h1 && h <= r.h2 : h >= r.h1 || h <= r.h2;
}

// A light line with a dark edge, as the marks are drawn, so that it shows
// on every colour of the solid and on the background: the edge pixels
// first, then the core over them.
void draw_range_shape()
{
    const HsvRange& r = range_shape;
    const Eye e = eye();
    ncore = 0;
    region(e, r, !whole_circle(r));
    // The tree shows the region's cut through each leaf inside the band:
    // the same region at that one hue, whose edges the arcs pass through.
    if (tree == 1)
        for (int k = 0; k < 6; k++)
            if (hue_in(r, 60.0 * k)) {
                HsvRange leaf = r;
                leaf.h1 = leaf.h2 = 60.0 * k;
                region(e, leaf, true);
            }

    glPointSize(1.0f);
    glBegin(GL_POINTS);
    level_colour(0, 0, 0);
    for (int i = 0; i < ncore; i++)
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int x = core_x[i] + dx, y = core_y[i] + dy;
                if ((unsigned)x > 799u || (unsigned)y > 599u || taken[y][x]) continue;
                taken[y][x] = 2;
                glVertex2i(x, y);
            }
    level_colour(255, 255, 255);
    for (int i = 0; i < ncore; i++) glVertex2i(core_x[i], core_y[i]);
    glEnd();
    // Clear what was taken: the core and its neighbours.
    for (int i = 0; i < ncore; i++)
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int x = core_x[i] + dx, y = core_y[i] + dy;
                if ((unsigned)x <= 799u && (unsigned)y <= 599u) taken[y][x] = 0;
            }
}
