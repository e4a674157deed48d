#include "glyph_sheet.h"

#include <GL/glut.h>

void draw_glyph_sheet()
{
    glClear(GL_COLOR_BUFFER_BIT);
    for (int line = 0; line < 14; line++) {
        // Lines alternate colours so that a glyph drawn in the colour of the
        // wrong moment shows.
        if (line % 2 == 0)
            glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
        else
            glColor4f(1.0f, 0.5f, 0.0f, 0.0f);
        glRasterPos2i(7 + 3 * line, 20 + 21 * line);
        for (int i = 0; i < 16; i++) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, 0x20 + 16 * line + i);
    }
    // The overlay's own place: the left edge, the first baseline.
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    glRasterPos2i(0, 15);
    for (int c = 0x20; c < 0x100; c += 7) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, c);
    glFlush();
}
