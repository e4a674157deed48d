/*
 * Draws the top-left overlay text: key bindings in 15-pixel rows from y 15, then the two view
 * angles; the edge-only row is written only when outline_bound() holds, but its place stays
 * reserved.
 */
#include "scene/overlay.h"

#include <cstdio>
#include <cstring>

#include <GL/glut.h>

#include "view/state.h"
#include "scene/cloud.h"

void render_string(int x, int y, const char* text)
{
    glRasterPos2i(x, y);
    int n = (int)strlen(text);
    for (int i = 0; i < n; i++) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, (unsigned char)text[i]);
}

bool outline_bound()
{
    return cloud_colours != nullptr || outline_asked == 1;
}

// The angle lines end in the degree sign, byte 0xB0 of the Latin-1 font.
void draw_overlay()
{
    char buf[32];
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    render_string(0, 15, "[W/S]:Wireframe/Surface");
    render_string(0, 30, "[P]:  Pyramid/Prism");
    render_string(0, 45, "[T]:  Tree/Solid");
    render_string(0, 60, "[A]:  show/hide Axes");
    render_string(0, 75, "[1/0]:gamma correction ON/OFF");
    if (outline_bound()) render_string(0, 90, "[E]:  Edges only (outline)");
    // %3d pads the angle to three places, so the line keeps its width; the text fits well within
    // buf.
    snprintf(buf, sizeof buf, "th=%3d\xb0", ith);
    render_string(0, 105, buf);
    snprintf(buf, sizeof buf, "ph=%3d\xb0", iph);
    render_string(0, 120, buf);
}
