#include "controls/mouse.h"

#include <GL/glut.h>

#include "controls/keys.h"
#include "controls/shell.h"
#include "scene/probe.h"
#include "scene/readout.h"

static int dragging = 0;
static int drag_x, drag_y;  // where the last degree was pressed

void mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON) return;
    if (state != GLUT_DOWN) {
        dragging = 0;
        return;
    }
    dragging = 1;
    drag_x = x;
    drag_y = y;
    Probe p;
    if (probe_pixel(x, y, &p)) {
        readout_text(p, readout_line, sizeof readout_line);
        readout_shown = 1;
    } else {
        if (readout_shown == 0) return;
        readout_shown = 0;
    }
    ask_frame();
}

// One arrow key a pixel: right turns as the right arrow, down tilts as the
// down arrow.
static int press(int pixels, int more, int less)
{
    for (int i = 0; i < (pixels < 0 ? -pixels : pixels); i++) specialkey(pixels > 0 ? more : less, 0, 0);
    return pixels;
}

void motion(int x, int y)
{
    if (dragging == 0) return;
    drag_x += press(x - drag_x, GLUT_KEY_RIGHT, GLUT_KEY_LEFT);
    drag_y += press(y - drag_y, GLUT_KEY_DOWN, GLUT_KEY_UP);
}
