#include <cstdlib>

#include <GL/glut.h>

#include "app/keys.h"
#include "app/shell.h"
#include "app/state.h"
#include "scene/frame.h"

int main(int argc, char** argv)
{
    view_start();
    print_help();
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(800, 600);
    glutInit(&argc, argv);
    glutInitDisplayMode(0);
    glutCreateWindow("HSV color model");
    init();
    glutDisplayFunc(display);
    glutReshapeFunc(resize);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialkey);
    glutIdleFunc(idle);  // the first frame is pending from the start
    glutMainLoop();
    exit(0);
}
