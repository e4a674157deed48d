#include "canvas/toolkit.h"

#include <GL/glut.h>

void (*canvas_idle)() = nullptr;
bool canvas_redisplay = false;

extern "C" {

void glutIdleFunc(void (*f)()) { canvas_idle = f; }
void glutPostRedisplay() { canvas_redisplay = true; }

}  // extern "C"
