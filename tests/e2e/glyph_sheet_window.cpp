// The glyph sheet in a real window, set up as the viewer sets up its own.
#include <GL/glut.h>

#include "controls/shell.h"
#include "glyph_sheet.h"

int main(int argc, char** argv)
{
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(800, 600);
    glutInit(&argc, argv);
    glutInitDisplayMode(0);
    glutCreateWindow("HSV color model");
    init();
    glutDisplayFunc(draw_glyph_sheet);
    glutReshapeFunc(resize);
    glutMainLoop();
    return 0;
}
