#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/glut.h>

#include "app/keys.h"
#include "app/mouse.h"
#include "app/options.h"
#include "app/shell.h"
#include "app/state.h"
#include "colour/colour_text.h"
#include "image/open_image.h"
#include "scene/frame.h"

int main(int argc, char** argv)
{
    std::string error;
    ViewerOptions o;
    if (!take_options(&argc, argv, &o, &error) ||
        (!o.image.empty() && !open_image(o.image, o.has_range ? &o.range : nullptr, nullptr, nullptr, &error))) {
        fprintf(stderr, "hsv-viewer: %s\n", printable(error).c_str());
        exit(2);
    }
    view_start();
    if (!o.image.empty()) outline = 1;  // the cloud inside is seen whole through the outline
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
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutIdleFunc(idle);  // the first frame is pending from the start
    glutMainLoop();
    exit(0);
}
