// The graphics functions the frame code calls, drawing on the software canvas.
// Matrix, viewport and point-size calls are accepted and change nothing: the
// picture is always the 800 x 600 raster, one unit a pixel.
#include <GL/glut.h>

#include "canvas/canvas.h"

extern "C" {

void* glutBitmap9By15 = nullptr;

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat) { canvas_clear_colour(r, g, b); }
void glClear(GLbitfield mask)
{
    if (mask & GL_COLOR_BUFFER_BIT) canvas_clear();
}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}
void glLoadIdentity() {}
void glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void glPointSize(GLfloat) {}
void glBegin(GLenum) {}
void glEnd() {}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat) { canvas_colour(r, g, b); }
void glVertex2i(GLint x, GLint y) { canvas_point(x, y); }
void glRasterPos2i(GLint x, GLint y) { canvas_raster_pos(x, y); }
void glFlush() {}

void glutBitmapCharacter(void* font, int c)
{
    if (font == GLUT_BITMAP_9_BY_15) canvas_char((unsigned char)c);
}

}  // extern "C"
