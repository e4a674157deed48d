// The graphics library as the frame code sees it in the web build: just the
// types, constants and functions it uses, with the system header's values.
// The functions are the software canvas's (src/canvas/gl.cpp).
#pragma once

typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef double GLdouble;

#define GL_POINTS 0x0000
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_BUFFER_BIT 0x00004000

#ifdef __cplusplus
extern "C" {
#endif

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glClear(GLbitfield mask);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glLoadIdentity(void);
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,
             GLdouble far_val);
void glPointSize(GLfloat size);
void glBegin(GLenum mode);
void glEnd(void);
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glVertex2i(GLint x, GLint y);
void glRasterPos2i(GLint x, GLint y);
void glFlush(void);

#ifdef __cplusplus
}
#endif
