#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <GL/glut.h>

#include "controls/keys.h"
#include "controls/mouse.h"
#include "app/options.h"
#include "controls/shell.h"
#include "view/state.h"
#include "colour/printable.h"
#include "scene/open_image.h"
#include "image/classes_file.h"
#include "image/range_out.h"
#include "scene/classes_shown.h"
#include "scene/frame.h"
#include "scene/range_shape.h"

int main(int argc, char** argv)
{
    std::string error;
    ViewerOptions o;
    if (!take_options(&argc, argv, &o, &error)) {
        fprintf(stderr, "hsv-viewer: %s\n", printable(error).c_str());
        exit(2);
    }
    // The classes live as long as the program; read before the picture, so
    // that a bad file begins no other.
    static ColourClasses classes;
    if (!o.classes_file.empty()) {
        if (!read_classes_file(o.classes_file, &classes, &error)) {
            fprintf(stderr, "hsv-viewer: %s\n", printable(error).c_str());
            exit(2);
        }
        classes_shown = &classes;
        classes_changed();
    }
    if (!o.image.empty()) {
        // The mask and the preview are written as the picture is read, and
        // done before any window opens.
        std::unique_ptr<RangeOut> out;
        ImageInfo info;
        ImageRow row;
        if (!o.mask_out.empty() || !o.preview_out.empty()) {
            out.reset(new RangeOut(o.range, o.mask_out, o.preview_out));
            row = [&](const uint8_t* rgba, int width) { out->row(rgba, width, info.height); };
        }
        if (!open_image(o.image, o.has_range ? &o.range : nullptr, row, &info, &error)) {
            fprintf(stderr, "hsv-viewer: %s\n", printable(error).c_str());
            out.reset();
            exit(2);
        }
        if (out && !out->finish(&error)) {
            fprintf(stderr, "hsv-viewer: %s\n", printable(error).c_str());
            exit(1);
        }
    }
    range_shown = o.has_range;
    if (o.has_range) range_shape = range_in_degrees(o.range);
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
    ask_frame();  // the first frame is pending from the start
    glutMainLoop();
    exit(0);
}
