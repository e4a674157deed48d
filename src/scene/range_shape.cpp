#include "scene/range_shape.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "view/state.h"
#include "colour/hue_circle.h"
#include "colour/place.h"
#include "raster/depth.h"
#include "scene/marks.h"

bool range_shown = false;
HsvRange range_shape = {0.0, 360.0, 0.0, 100.0, 0.0, 100.0};

// The line's core pixels, in the order traced. A pixel is taken (by the core
// or its dark edge) when its stamp is this frame's, so each is sent once and
// nothing needs clearing between frames.
static const int core_max = 16384;
static int* core_x;
static int* core_y;
static int ncore;
static uint16_t (*stamp)[800];  // [600][800], allocated by the first shape drawn
static uint16_t frame_stamp = 0;

static bool take(int x, int y)
{
    if ((unsigned)x > 799u || (unsigned)y > 599u || stamp[y][x] == frame_stamp) return false;
    stamp[y][x] = frame_stamp;
    return true;
}

// Pixels along an edge in a dash and in a gap, where the solid hides it.
static const int dash = 4;

// One edge of the region being traced: its last pixel, and its pixels so far
// (for the dashes).
struct Trace {
    int last_x = -1, last_y = -1, run = 0;
};

// A point of the model on the raster: pixel coordinates before rounding, and
// depth, as zproject() forms them.
struct Screen {
    double x, y, d;
};

static Screen screen(const Eye& e, double h, double s, double v)
{
    double x, y, z;
    colour_place(h >= 360.0 ? h - 360.0 : h, s, v, &x, &y, &z);
    double b = x * e.sp + z * e.cp;
    return {e.xc + (x * e.cp - z * e.sp) * e.scale + 0.5, e.yc - (y * e.st - b * e.ct) * e.scale + 0.5,
            y * e.ct + b * e.st};
}

// A straight piece of an edge, from a to b: the projection keeps it straight
// and its depth linear, so it is stepped a pixel at a time. A pixel hidden by
// what the frame holds there is kept only in the dashes.
static void piece(Trace* t, const Screen& a, const Screen& b)
{
    double dx = b.x - a.x, dy = b.y - a.y, dd = b.d - a.d;
    double len = std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
    int n = (int)len + 1;
    for (int i = 0; i <= n; i++) {
        double f = (double)i / n;
        int ix = (int)std::floor(a.x + dx * f), iy = (int)std::floor(a.y + dy * f);
        if (ix == t->last_x && iy == t->last_y) continue;
        t->last_x = ix;
        t->last_y = iy;
        t->run++;
        if ((unsigned)ix > 799u || (unsigned)iy > 599u) continue;
        bool hidden = zbuf[ix][iy] > a.d + dd * f + hidden_by;
        if (hidden && (t->run - 1) / dash % 2 == 1) continue;
        if (ncore == core_max || !take(ix, iy)) continue;
        core_x[ncore] = ix;
        core_y[ncore] = iy;
        ncore++;
    }
}

// An edge from (h, s, v) to (h + dh, s + ds, v + dv), hue in degrees: in the
// model a straight line within each sector of the hexagon, so one piece a
// sector.
static void edge(const Eye& e, double h, double s, double v, double dh, double ds, double dv)
{
    Trace t;
    Screen a = screen(e, h, s, v);
    double end = h + dh;
    while (true) {
        double next = (std::floor(h / 60.0) + 1.0) * 60.0;  // the sector's end
        if (next > end) next = end;
        double f = dh > 0.0 ? (next - (end - dh)) / dh : 1.0;
        Screen b = screen(e, next, s + ds * f, v + dv * f);
        piece(&t, a, b);
        if (next >= end) return;
        a = b;
        h = next;
    }
}

// The region's edges between hues h1 and h1 + span: the hue arcs at its four
// corners of saturation and value, and where the band has ends, the edges
// along saturation and along value at each end (one end where the band is a
// single hue).
static void region(const Eye& e, const HsvRange& r, bool ends)
{
    double span = r.h1 <= r.h2 ? r.h2 - r.h1 : 360.0 - r.h1 + r.h2;
    double s[2] = {r.s1 / 100.0, r.s2 / 100.0}, v[2] = {r.v1 / 100.0, r.v2 / 100.0};
    if (span > 0.0)
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 2; b++) edge(e, r.h1, s[a], v[b], span, 0.0, 0.0);
    if (!ends) return;
    for (int end = 0; end < (span > 0.0 ? 2 : 1); end++) {
        double h = end == 0 ? r.h1 : r.h2;
        for (int b = 0; b < 2; b++) edge(e, h, s[0], v[b], 0.0, s[1] - s[0], 0.0);
        for (int a = 0; a < 2; a++) edge(e, h, s[a], v[0], 0.0, 0.0, v[1] - v[0]);
    }
}

static bool whole_circle(const HsvRange& r)
{
    return r.h1 <= r.h2 && r.h2 - r.h1 >= 360.0;
}

void shapes_begin()
{
    if (!stamp) {
        stamp = new uint16_t[600][800]();
        core_x = new int[core_max];
        core_y = new int[core_max];
    }
    if (++frame_stamp == 0) {
        memset(stamp, 0, sizeof(uint16_t) * 600 * 800);
        frame_stamp = 1;
    }
}

void shape_trace(const HsvRange& r)
{
    const Eye e = eye();
    ncore = 0;
    region(e, r, !whole_circle(r));
    // The tree shows the region's cut through each leaf inside the band:
    // the same region at that one hue, whose corners the arcs pass through.
    if (tree == 1)
        for (int k = 0; k < 6; k++)
            if (in_hue_band(60.0 * k, r.h1, r.h2)) {
                HsvRange leaf = r;
                leaf.h1 = leaf.h2 = 60.0 * k;
                region(e, leaf, true);
            }
}

// As the marks are drawn, so that the line shows on every colour of the
// solid and on the background: the edge pixels first, then the core over
// them.
void shape_send(int ir, int ig, int ib)
{
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    level_colour(0, 0, 0);
    for (int i = 0; i < ncore; i++)
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (take(core_x[i] + dx, core_y[i] + dy)) glVertex2i(core_x[i] + dx, core_y[i] + dy);
    level_colour(ir, ig, ib);
    for (int i = 0; i < ncore; i++) glVertex2i(core_x[i], core_y[i]);
    glEnd();
}

// A light line with a dark edge.
void draw_range_shape()
{
    shapes_begin();
    shape_trace(range_shape);
    shape_send(255, 255, 255);
}
