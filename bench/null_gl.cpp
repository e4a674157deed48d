// A graphics sink for benchmarks: the gl* and glut* functions the frame calls,
// doing nothing but counting, so that a frame costs only the program's work.
#include <GL/glut.h>

long null_gl_calls = 0;

extern "C" {
void* glutBitmap9By15 = nullptr;
void glClear(GLbitfield) { null_gl_calls++; }
void glPointSize(GLfloat) { null_gl_calls++; }
void glBegin(GLenum) { null_gl_calls++; }
void glEnd() { null_gl_calls++; }
void glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) { null_gl_calls++; }
void glVertex2i(GLint, GLint) { null_gl_calls++; }
void glRasterPos2i(GLint, GLint) { null_gl_calls++; }
void glFlush() { null_gl_calls++; }
void glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) { null_gl_calls++; }
void glViewport(GLint, GLint, GLsizei, GLsizei) { null_gl_calls++; }
void glLoadIdentity() { null_gl_calls++; }
void glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) { null_gl_calls++; }
void glutIdleFunc(void (*)()) { null_gl_calls++; }
void glutPostRedisplay() { null_gl_calls++; }
void glutBitmapCharacter(void*, int) { null_gl_calls++; }
}
