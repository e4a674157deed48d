/*
 * Draws the axes as near-black lines and the grey value axis as depth-stored points. The behind
 * pass always draws the spokes and the tip mark. The front pass redraws each piece whole only when
 * its end of the value axis is nearer than (0, 1, 0), so that piece lands over the solid drawn
 * between the two passes.
 */
#include "scene/axes.h"

#include <GL/gl.h>

#include "view/state.h"
#include "raster/depth.h"
#include "raster/line.h"
#include "colour/sectors.h"

static void axis_colour()
{
    glColor4f(0.005f, 0.005f, 0.005f, 0.0f);
}

static void spokes()
{
    for (int k = 0; k < 6; k++) {
        double x, z;
        int ix, iy;
        corner(k, &x, &z);
        proj(x, 0.0, z, &ix, &iy);
        gline(ixc, iyc, ix, iy);
    }
}

static void tip_mark()
{
    int ix, iy;
    proj(0.0, 1.05, 0.0, &ix, &iy);
    gline(ix - 3, iy - 4, ix, iy + 4);
    gline(ix + 3, iy - 4, ix, iy + 4);
}

void draw_axes_behind()
{
    axis_colour();
    spokes();
    tip_mark();
}

void draw_axes_front()
{
    axis_colour();
    double d = getz(0.0, 1.0, 0.0);
    // The tip lies past y = 1, so a larger depth there means the top of the axis faces the viewer.
    if (getz(0.0, 1.05, 0.0) > d) tip_mark();
    // The origin's depth is 0, so the spokes come forward when the bottom is nearer than (0, 1,
    // 0).
    if (0.0 > d) spokes();
}

int grey_axis_level(double y)
{
    // Linear case: y = 0 gives level 1 and y = 1 gives 255, truncated by the cast.
    return gammacorr == 1 ? gamma_level(y) : (int)(254.0 * y + 1.0);
}

void draw_grey_axis()
{
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    grey_axis_samples([](double y) {
        int ix, iy;
        proj(0.0, y, 0.0, &ix, &iy);
        // Off-raster samples are skipped so the zbuf indices stay inside 800 x 600.
        if (ix < 0 || ix > 799 || iy < 0 || iy > 599) return;
        zbuf[ix][iy] = (float)getz(0.0, y, 0.0);
        int level = grey_axis_level(y);
        level_colour(level, level, level);
        glVertex2i(ix, iy);
    });
    glEnd();
}
