#include "controls/shell.h"

#include <cstdio>

#include <GL/glut.h>

static const char* const help_lines[] = {
    "HSV color model\n",
    "[arrows]: change viewpoint\n",
    "[W/S]: Wireframe/Surface\n",
    "[P]:   Pyramid/Prism\n",
    "[T]:   Tree/Solid\n",
    "[A]:   show/hide Axes\n",
    "[1/0]: gamma correction ON/OFF\n",
    "[ESC]: quit\n",
};

void print_help()
{
    for (const char* line : help_lines) {
        size_t n = 0;
        while (line[n] != '\0') n++;
        fwrite(line, 1, n, stderr);
    }
}

void init()
{
    glClearColor(0.3125f, 0.3125f, 0.3125f, 1.0f);
    glOrtho(0.0, 800.0, 600.0, 0.0, -1.0, 1.0);
}

// The picture keeps one unit per pixel, anchored at the top-left corner; the
// half-pixel offsets put every integer coordinate at a pixel centre.
void resize(int width, int height)
{
    glViewport(0, 0, width, height);
    glLoadIdentity();
    glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
}

void idle()
{
    glutPostRedisplay();
}

void ask_frame()
{
    glutIdleFunc(idle);
}
