/*
 * Draws a one-pixel line between two points as GL points, keeping only pixels on the 800 by 600
 * raster. Vertical and horizontal lines clamp their span; others step along the longer axis with
 * an integer error term and test each pixel.
 */
#include "raster/line.h"

#include <GL/gl.h>

static bool inside(int x, int y)
{
    return x >= 0 && x <= 799 && y >= 0 && y <= 599;
}

static int min(int a, int b) { return a < b ? a : b; }
static int max(int a, int b) { return a > b ? a : b; }

// Walks the whole unclipped line and sends only the points inside the raster,
// so a clipped line keeps exactly the pixels of the unclipped one.
void gline(int x0, int y0, int x1, int y1)
{
    // A line with both ends beyond the same edge has no pixel on the raster, so nothing is sent.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 > 799 && x1 > 799) ||
        (y0 > 599 && y1 > 599))
        return;
    int dx = max(x0, x1) - min(x0, x1);
    int dy = max(y0, y1) - min(y0, y1);

    glPointSize(1.0f);
    glBegin(GL_POINTS);
    if (dx == 0) {
        for (int y = max(min(y0, y1), 0); y <= min(max(y0, y1), 599); y++) glVertex2i(x0, y);
    } else if (dy == 0) {
        for (int x = max(min(x0, x1), 0); x <= min(max(x0, x1), 799); x++) glVertex2i(x, y0);
    } else if (dx > dy) {
        int x = x0 < x1 ? x0 : x1, y = x0 < x1 ? y0 : y1;
        int xe = x0 < x1 ? x1 : x0, ye = x0 < x1 ? y1 : y0;
        int step = ye > y ? 1 : -1;
        if (inside(x, y)) glVertex2i(x, y);
        // Starting the error at half dx centres the steps: with dx 4 and dy 1, err goes 2, 1, 0,
        // -1, so y moves at the third x step.
        int err = dx >> 1;
        while (x < xe) {
            x++;
            err -= dy;
            if (err < 0) {
                err += dx;
                y += step;
            }
            if (inside(x, y)) glVertex2i(x, y);
        }
    } else {
        // Walks upward from the lower end; step gives the way x goes.
        int x = y0 < y1 ? x0 : x1, y = y0 < y1 ? y0 : y1;
        int xe = y0 < y1 ? x1 : x0, ye = y0 < y1 ? y1 : y0;
        int step = xe > x ? 1 : -1;
        if (inside(x, y)) glVertex2i(x, y);
        int err = dy >> 1;
        while (y < ye) {
            y++;
            err -= dx;
            if (err < 0) {
                err += dy;
                x += step;
            }
            if (inside(x, y)) glVertex2i(x, y);
        }
    }
    glEnd();
}
