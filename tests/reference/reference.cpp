// Plain reference renderer: one frame of the viewer, written out directly.
// Every expression keeps the evaluation order of the viewer's formulas, in
// double precision; only depths stored in the buffer and colours sent are
// single precision.
#include "reference/reference.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <GL/glut.h>

namespace ref {

// Number of zpoint calls in the last display(), counted before clipping and the depth test.
long samples = 0;
// The part of samples that belongs to the prism base.
long base_samples = 0;

namespace {

// The view of the frame being drawn.
int surface, prism, tree, axis, gammacorr;
int ith, iph;
// Radian angles with their sines and cosines; st here is sin(th), not the recording canvas state.
double th, ph, st, ct, sp, cp;

// Fixed drawing constants.
const double r0 = 0.5;
// Pixels per model unit.
const double scale = 300.0;
// Screen position the model origin projects to.
const int ixc = 500;
const int iyc = 440;

// Sampling grid of the frame.
int ngrid;
// ngrid * gstep is 1 in both modes (200 * 0.005, 10 * 0.1), so hue fractions run from gstep up to
// 1.
double gstep;

// Depth buffer: screen x, then screen y.
float zbuf[800][600];

void proj(double x, double y, double z, int* ix, int* iy)
{
    // Rotates by ph about the vertical axis, tilts by th and scales to pixels with screen y
    // growing downward; adding 0.5 before truncation rounds non-negative values. With ith=90 and
    // iph=0, (r0,0,0) maps to (650,440) and (0,1,0) to (500,140).
    double a = x * cp - z * sp;
    *ix = (int)(((double)ixc + a * scale) + 0.5);
    double b = x * sp + z * cp;
    double c = y * st - b * ct;
    *iy = (int)(((double)iyc - c * scale) + 0.5);
}

double getz(double x, double y, double z)
{
    // Depth along the viewing direction, where larger means nearer; getz(0,y,0) is simply y * ct.
    return y * ct + (x * sp + z * cp) * st;
}

// Gamma curve of one channel, before the final clamp.
int gamma_level(double c)
{
    // Linear with slope 32 up to 0.00174 (c=0.001 gives 8), then sqrt(c) times a factor k; at c=1,
    // k is just under 1, so the level is 254.
    int level;
    if (c <= 0) {
        level = 0;
    } else if (c <= 0.00174) {
        level = (int)((32 * c) * 255);
    } else {
        double k = (1 - c) * 0.026 + 0.028 / (0.17 + c) + 0.001 / (0.0041 + c) + 0.975072;
        level = (int)((k * sqrt(c)) * 255);
    }
    if (level > 255) level = 255;
    return level;
}

int channel(double c)
{
    int level;
    if (gammacorr == 1)
        level = gamma_level(c);
    else
        level = (int)(c * 255);
    // Negative input truncates to a negative level, hence the lower clamp; 0.5 without correction
    // gives 127.
    if (level < 0) level = 0;
    if (level > 255) level = 255;
    return level;
}

void rgb(double r, double g, double b, int* ir, int* ig, int* ib)
{
    *ir = channel(r);
    *ig = channel(g);
    *ib = channel(b);
}

void zpoint(double x, double y, double z, double r, double g, double b)
{
    samples++;
    int ix, iy;
    proj(x, y, z, &ix, &iy);
    int ir, ig, ib;
    rgb(r, g, b, &ir, &ig, &ib);
    double d = getz(x, y, z);
    if (ix < 0 || ix > 799 || iy < 0 || iy > 599) return;
    // A strict comparison keeps the first point drawn at a pixel when depths tie; the stored depth
    // is rounded to float.
    if (!(d > (double)zbuf[ix][iy])) return;
    glColor4f((float)(ir / 255.0), (float)(ig / 255.0), (float)(ib / 255.0), 0.0f);
    glVertex2i(ix, iy);
    zbuf[ix][iy] = (float)d;
}

bool inside(int x, int y)
{
    return x >= 0 && x <= 799 && y >= 0 && y <= 599;
}

// Opens its own GL_POINTS batch, so it must not run while display()'s main batch is open, and its
// points bypass the depth buffer. Lines wholly beyond one screen edge are dropped. Axis-aligned
// lines are clamped to the screen. Other lines step along the longer axis from its lower end, with
// the error starting at half the long span, and each point is clipped. (0,0)-(4,2) plots (0,0),
// (1,0), (2,1), (3,1), (4,2).
void gline(int x0, int y0, int x1, int y1)
{
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 > 799 && x1 > 799) ||
        (y0 > 599 && y1 > 599))
        return;
    int xmin = x0 < x1 ? x0 : x1, xmax = x0 < x1 ? x1 : x0;
    int ymin = y0 < y1 ? y0 : y1, ymax = y0 < y1 ? y1 : y0;
    int dx = xmax - xmin, dy = ymax - ymin;
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    if (dx == 0) {
        int from = ymin > 0 ? ymin : 0, to = ymax < 599 ? ymax : 599;
        for (int y = from; y <= to; y++) glVertex2i(x0, y);
    } else if (dy == 0) {
        int from = xmin > 0 ? xmin : 0, to = xmax < 799 ? xmax : 799;
        for (int x = from; x <= to; x++) glVertex2i(x, y0);
    } else if (dx > dy) {
        int xs, ys, xe, yo;
        if (x0 < x1) { xs = x0; ys = y0; xe = x1; yo = y1; }
        else         { xs = x1; ys = y1; xe = x0; yo = y0; }
        int step = yo > ys ? 1 : -1;
        if (inside(xs, ys)) glVertex2i(xs, ys);
        int err = dx >> 1;
        int y = ys;
        for (int x = xs + 1; x <= xe; x++) {
            err = err - dy;
            if (err < 0) {
                err = err + dx;
                y = y + step;
            }
            if (inside(x, y)) glVertex2i(x, y);
        }
    } else {
        int xs, ys, ye, xo;
        if (y0 < y1) { xs = x0; ys = y0; ye = y1; xo = x1; }
        else         { xs = x1; ys = y1; ye = y0; xo = x0; }
        int step = xo > xs ? 1 : -1;
        if (inside(xs, ys)) glVertex2i(xs, ys);
        int err = dy >> 1;
        int x = xs;
        for (int y = ys + 1; y <= ye; y++) {
            err = err - dx;
            if (err < 0) {
                err = err + dy;
                x = x + step;
            }
            if (inside(x, y)) glVertex2i(x, y);
        }
    }
    glEnd();
}

void render_string(int x, int y, const char* text)
{
    glRasterPos2i(x, y);
    size_t n = strlen(text);
    for (size_t i = 0; i < n; i++)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, (unsigned char)text[i]);
}

// ---- Axes ---------------------------------------------------------------

void axis_colour()
{
    glColor4f(0.005f, 0.005f, 0.005f, 0.0f);
}

// Six lines from the projected origin (500,440) to the corners corner() uses, in the same order.
void spokes()
{
    int ix, iy;
    proj(r0, 0, 0, &ix, &iy);
    gline(ixc, iyc, ix, iy);
    proj(0.5 * r0, 0, -0.866 * r0, &ix, &iy);
    gline(ixc, iyc, ix, iy);
    proj(-0.5 * r0, 0, -0.866 * r0, &ix, &iy);
    gline(ixc, iyc, ix, iy);
    proj(-r0, 0, 0, &ix, &iy);
    gline(ixc, iyc, ix, iy);
    proj(-0.5 * r0, 0, 0.866 * r0, &ix, &iy);
    gline(ixc, iyc, ix, iy);
    proj(0.5 * r0, 0, 0.866 * r0, &ix, &iy);
    gline(ixc, iyc, ix, iy);
}

// Two strokes from either side of the point just above the axis top, meeting 4 pixels further down
// the screen.
void tip_mark()
{
    int ix, iy;
    proj(0, 1.05, 0, &ix, &iy);
    gline(ix - 3, iy - 4, ix, iy + 4);
    gline(ix + 3, iy - 4, ix, iy + 4);
}

void axes_behind()
{
    axis_colour();
    spokes();
    tip_mark();
}

// getz(0,y,0) is y * ct, so the tip is redrawn over the surfaces only when ct > 0 and the spokes
// only when ct < 0; ith=30 gives ct near 0.87, so only the tip.
void axes_in_front()
{
    axis_colour();
    double d = getz(0, 1, 0);
    if (getz(0, 1.05, 0) > d) tip_mark();
    if (0 > d) spokes();
}

// ---- Grey value axis (wireframe) ----------------------------------------

void grey_axis()
{
    // 401 points from y=0 to y=1, each storing its depth without a test, so later surface samples
    // behind the axis stay hidden. Without correction the level runs from 1 at the bottom to 255
    // at the top.
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i <= 400; i++) {
        double y = i * 0.0025;
        int ix, iy;
        proj(0, y, 0, &ix, &iy);
        if (ix < 0 || ix > 799 || iy < 0 || iy > 599) continue;
        zbuf[ix][iy] = (float)getz(0, y, 0);
        int level;
        if (gammacorr == 1)
            level = gamma_level(y);
        else
            level = (int)(254 * y + 1);
        glColor4f((float)(level / 255.0), (float)(level / 255.0), (float)(level / 255.0), 0.0f);
        glVertex2i(ix, iy);
    }
    glEnd();
}

// ---- Overlay --------------------------------------------------------------

void overlay()
{
    char buf[32];
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    // Text is sent before the main batch opens, since the recording canvas counts bitmap text
    // inside a batch as misuse.
    render_string(0, 15, "[W/S]:Wireframe/Surface");
    render_string(0, 30, "[P]:  Pyramid/Prism");
    render_string(0, 45, "[T]:  Tree/Solid");
    render_string(0, 60, "[A]:  show/hide Axes");
    render_string(0, 75, "[1/0]:gamma correction ON/OFF");
    sprintf(buf, "th=%3d\xb0", ith);
    render_string(0, 105, buf);
    sprintf(buf, "ph=%3d\xb0", iph);
    render_string(0, 120, buf);
}

// ---- Outer surfaces ---------------------------------------------------------

// Edge point of sector k at hue fraction s.
void edge(int k, double s, double* px, double* pz)
{
    // Sector k runs from corner k to corner k+1 (sector 5 back to corner 0) as s goes from 0 to 1;
    // k=0 with s=1 gives (0.5*r0, -0.866*r0), which is corner 1.
    switch (k) {
    case 0:
        *px = r0 * (1 - s) + 0.5 * r0 * s;
        *pz = -0.866 * r0 * s;
        break;
    case 1:
        *px = 0.5 * r0 * (1 - s) - 0.5 * r0 * s;
        *pz = -0.866 * r0 * (1 - s) - 0.866 * r0 * s;
        break;
    case 2:
        *px = -0.5 * r0 * (1 - s) - r0 * s;
        *pz = -0.866 * r0 * (1 - s);
        break;
    case 3:
        *px = -r0 * (1 - s) - 0.5 * r0 * s;
        *pz = 0.866 * r0 * s;
        break;
    case 4:
        *px = -0.5 * r0 * (1 - s) + 0.5 * r0 * s;
        *pz = 0.866 * r0 * (1 - s) + 0.866 * r0 * s;
        break;
    default:
        *px = 0.5 * r0 * (1 - s) + r0 * s;
        *pz = 0.866 * r0 * (1 - s);
        break;
    }
}

void top_sample(int k, double t, double s)
{
    double px, pz;
    edge(k, s, &px, &pz);
    // t runs from the centre (0) to the rim (1) of the top face at height 1.
    double x = px * t, y = 1, z = pz * t;
    // The centre is white and the rim is the pure hue; for k=0 and t=1, s=0 gives (1,0,0) and s=1
    // gives (1,1,0).
    switch (k) {
    case 0: zpoint(x, y, z, 1, (1 - s) * (1 - t) + s, 1 - t); break;
    case 1: zpoint(x, y, z, s * (1 - t) + (1 - s), 1, 1 - t); break;
    case 2: zpoint(x, y, z, 1 - t, 1, (1 - s) * (1 - t) + s); break;
    case 3: zpoint(x, y, z, 1 - t, s * (1 - t) + (1 - s), 1); break;
    case 4: zpoint(x, y, z, (1 - s) * (1 - t) + s, 1 - t, 1); break;
    default: zpoint(x, y, z, 1, 1 - t, s * (1 - t) + (1 - s)); break;
    }
}

void side_sample(int k, double t, double s)
{
    double px, pz;
    edge(k, s, &px, &pz);
    double qx = 0, qz = 0;
    // With prism 0 the inner point is the origin, so the sides taper to an apex; with prism 1 it
    // equals the edge point, so the sides stand vertical.
    if (prism == 1) {
        qx = px;
        qz = pz;
    }
    double x = px * t + qx * (1 - t), y = t, z = pz * t + qz * (1 - t);
    switch (k) {
    case 0: zpoint(x, y, z, t, s * t, 0); break;
    case 1: zpoint(x, y, z, (1 - s) * t, t, 0); break;
    case 2: zpoint(x, y, z, 0, t, s * t); break;
    case 3: zpoint(x, y, z, 0, (1 - s) * t, t); break;
    case 4: zpoint(x, y, z, s * t, 0, t); break;
    default: zpoint(x, y, z, t, 0, (1 - s) * t); break;
    }
}

void draw_outer_surfaces()
{
    for (int k = 0; k < 6; k++) {
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            // j starts at 1, so s=0 is skipped; that edge is drawn as s=1 of the previous sector.
            for (int j = 1; j <= ngrid; j++) top_sample(k, t, gstep * j);
            for (int j = 1; j <= ngrid; j++) side_sample(k, t, gstep * j);
        }
        // In wireframe each sector gets ten lines along t and eleven lines of 400 points across s:
        // 401*10*2 + 11*400*2 = 16820 samples, against 401*200*2 = 160400 for a surface.
        if (surface == 0) {
            for (int j = 0; j <= ngrid; j++) {
                double t = gstep * j;
                for (int i = 1; i <= 400; i++) top_sample(k, t, 0.0025 * i);
                for (int i = 1; i <= 400; i++) side_sample(k, t, 0.0025 * i);
            }
        }
    }
}

// ---- Tree of leaves -------------------------------------------------------

void corner(int k, double* vx, double* vz)
{
    switch (k) {
    case 0: *vx = r0; *vz = 0; break;
    case 1: *vx = 0.5 * r0; *vz = -0.866 * r0; break;
    case 2: *vx = -0.5 * r0; *vz = -0.866 * r0; break;
    case 3: *vx = -r0; *vz = 0; break;
    case 4: *vx = -0.5 * r0; *vz = 0.866 * r0; break;
    default: *vx = 0.5 * r0; *vz = 0.866 * r0; break;
    }
}

void leaf_sample(int k, double fx, double fz, double t, double w)
{
    double vx, vz;
    corner(k, &vx, &vz);
    // With prism 0, f is the origin and the leaf rises toward corner k scaled by w; with prism 1,
    // f is corner k, so the leaf stands vertical at vx*w.
    double x = fx * ((1 - t) * w) + vx * (t * w);
    double y = t;
    double z = fz * ((1 - t) * w) + vz * (t * w);
    // full equals t algebraically but keeps this form; w=1 gives the pure hue times t, and w=0
    // gives grey t.
    double full = t * w + t * (1 - w);
    double reduced = t * (1 - w);
    switch (k) {
    case 0: zpoint(x, y, z, full, reduced, reduced); break;
    case 1: zpoint(x, y, z, full, full, reduced); break;
    case 2: zpoint(x, y, z, reduced, full, reduced); break;
    case 3: zpoint(x, y, z, reduced, full, full); break;
    case 4: zpoint(x, y, z, reduced, reduced, full); break;
    default: zpoint(x, y, z, full, reduced, full); break;
    }
}

void draw_tree_leaves()
{
    for (int k = 0; k < 6; k++) {
        double fx = 0, fz = 0;
        if (prism == 1) corner(k, &fx, &fz);
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            for (int j = 1; j <= ngrid; j++) leaf_sample(k, fx, fz, t, gstep * j);
        }
        if (surface == 0) {
            for (int j = 0; j <= ngrid; j++) {
                double t = gstep * j;
                for (int i = 1; i <= 400; i++) leaf_sample(k, fx, fz, t, 0.0025 * i);
            }
        }
    }
}

// ---- Prism base -----------------------------------------------------------

void draw_prism_base()
{
    // Drawn only for a solid prism surface; base_samples counts its 6*401*200 = 481200 samples.
    for (int k = 0; k < 6; k++) {
        for (int i = 0; i <= 400; i++) {
            double t = 0.0025 * i;
            for (int j = 1; j <= ngrid; j++) {
                double px, pz;
                edge(k, gstep * j, &px, &pz);
                base_samples++;
                zpoint(px * t, 0, pz * t, 0, 0, 0);
            }
        }
    }
}

}  // namespace

void display(const canvas::View& v)
{
    surface = v.surface;
    prism = v.prism;
    tree = v.tree;
    axis = v.axis;
    gammacorr = v.gammacorr;
    ith = v.ith;
    iph = v.iph;
    // The literal 3.14159265 leaves ct a tiny positive value at ith=90 rather than 0.
    th = (double)ith * 3.14159265 / 180.0;
    ct = cos(th);
    st = sin(th);
    ph = (double)iph * 3.14159265 / 180.0;
    cp = cos(ph);
    sp = sin(ph);
    samples = 0;
    base_samples = 0;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depths start at -1000, far below any sample's depth, so the first sample at each pixel
    // passes.
    for (int x = 0; x < 800; x++)
        for (int y = 0; y < 600; y++) zbuf[x][y] = -1000.0f;
    // The axes and the grey axis come first in their own batches, and the overlay text goes out
    // outside any batch; only then does one batch hold every sample.
    if (axis == 1) axes_behind();
    if (surface == 0) grey_axis();
    overlay();
    if (surface == 1) {
        ngrid = 200;
        gstep = 0.005;
    } else {
        ngrid = 10;
        gstep = 0.1;
    }
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    if (tree == 0) draw_outer_surfaces();
    if (tree == 1) draw_tree_leaves();
    if (surface == 1 && prism == 1 && tree == 0) draw_prism_base();
    glEnd();
    // The front parts of the axes are redrawn after glEnd because gline opens its own batch.
    if (axis == 1) axes_in_front();
    glFlush();
    // Removing the idle callback after the frame means it no longer runs.
    glutIdleFunc(NULL);
}

}  // namespace ref
