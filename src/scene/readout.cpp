/*
 * Formats a probed pixel's colour as one read-out line, and draws the stored readout_line near the
 * bottom left of the window.
 */
#include "scene/readout.h"

#include <cstdio>

#include <GL/glut.h>

#include "view/state.h"
#include "scene/overlay.h"

int readout_shown = 0;
char readout_line[160];

int readout_text(const Probe& p, char* buf, int size)
{
    const int* m = p.model;
    int n = snprintf(buf, size, "H %.1f\xb0 S %.1f%% V %.1f%%  R %d G %d B %d  #%02x%02x%02x", p.h,
                     p.s * 100.0, p.v * 100.0, m[0], m[1], m[2], m[0], m[1], m[2]);
    // The drawn colour is added only when the first part fitted untruncated (n < size), so buf + n
    // stays inside the buffer.
    if (gammacorr == 1 && n > 0 && n < size)
        n += snprintf(buf + n, size - n, " (model colour; drawn #%02x%02x%02x)", p.shown[0], p.shown[1],
                      p.shown[2]);
    return n;
}

void draw_readout()
{
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    render_string(0, 595, readout_line);
}
