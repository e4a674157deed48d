#include "scene/marks.h"

#include <cstring>

#include <GL/glut.h>

#include "colour/place.h"
#include "raster/depth.h"
#include "scene/overlay.h"

Mark marks[marks_max];
int nmarks = 0;

bool add_mark(const std::string& text, std::string* error)
{
    Colour c;
    if (!parse_colour(text, &c, error)) return false;
    if (nmarks == marks_max) {
        *error = "at most " + std::to_string(marks_max) + " colours can be marked";
        return false;
    }
    size_t a = text.find_first_not_of(" \t\r\n"), b = text.find_last_not_of(" \t\r\n");
    std::string label = text.substr(a, b - a + 1);
    for (char& ch : label)
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';  // the font has no glyph for them
    Mark& m = marks[nmarks++];
    m.colour = c;
    memcpy(m.label, label.c_str(), label.size() + 1);
    return true;
}

void remove_mark(int i)
{
    if (i < 0 || i >= nmarks) return;
    for (int k = i; k + 1 < nmarks; k++) marks[k] = marks[k + 1];
    nmarks--;
}

// The mark's 13 x 13 pixels around its centre, by squared distance: fill,
// white ring, black ring. A hidden mark keeps every other 2 x 2 block of
// its rings and no fill.
static void ring(int cx, int cy, bool hidden, const Colour& c)
{
    int fill[3] = {level(c.r), level(c.g), level(c.b)};
    for (int pass = 0; pass < 3; pass++) {
        if (pass == 0 && hidden) continue;
        if (pass == 0) level_colour(fill[0], fill[1], fill[2]);
        if (pass == 1) level_colour(255, 255, 255);
        if (pass == 2) level_colour(0, 0, 0);
        for (int dy = -6; dy <= 6; dy++)
            for (int dx = -6; dx <= 6; dx++) {
                int r2 = dx * dx + dy * dy;
                int band = r2 <= 12 ? 0 : r2 <= 24 ? 1 : r2 <= 42 ? 2 : -1;
                if (band != pass) continue;
                if (hidden && ((dx + 8) / 2 + (dy + 8) / 2) % 2) continue;
                glVertex2i(cx + dx, cy + dy);
            }
    }
}

// The label right of the mark, or left of it where it would leave the
// window, in white over a black shadow; wholly inside the window.
static void label(int cx, int cy, const char* text)
{
    int n = (int)strlen(text), w = 9 * n;
    int x = cx + 10;
    if (x + w > 799) x = cx - 10 - w;
    if (x < 0) x = 0;
    int y = cy + 5;
    y = y < 15 ? 15 : y > 596 ? 596 : y;
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    render_string(x + 1, y + 1, text);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    render_string(x, y, text);
}

void draw_marks()
{
    int ix[marks_max], iy[marks_max];
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < nmarks; i++) {
        const Colour& c = marks[i].colour;
        double x, y, z;
        colour_place(c.h, c.s, c.v, &x, &y, &z);
        proj(x, y, z, &ix[i], &iy[i]);
        bool hidden = zbuf[ix[i]][iy[i]] > getz(x, y, z) + hidden_by;
        ring(ix[i], iy[i], hidden, c);
    }
    glEnd();
    for (int i = 0; i < nmarks; i++) label(ix[i], iy[i], marks[i].label);
}
