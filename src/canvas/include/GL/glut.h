// The toolkit as the frame code sees it in the web build: the key codes, the
// 9 x 15 font and the calls it makes, with the system header's values. The
// page's event loop stands behind the calls (src/web/platform.cpp).
#pragma once

#include <GL/gl.h>

#define GLUT_KEY_LEFT 0x0064
#define GLUT_KEY_UP 0x0065
#define GLUT_KEY_RIGHT 0x0066
#define GLUT_KEY_DOWN 0x0067
#define GLUT_LEFT_BUTTON 0
#define GLUT_DOWN 0

#ifdef __cplusplus
extern "C" {
#endif

extern void* glutBitmap9By15;
#define GLUT_BITMAP_9_BY_15 ((void*)&glutBitmap9By15)

void glutBitmapCharacter(void* font, int character);
void glutIdleFunc(void (*callback)(void));
void glutPostRedisplay(void);

#ifdef __cplusplus
}
#endif
