// replay-frame [toolkit options] FRAME_FILE
//
// The floor of the real-frame benchmark: a window like the viewer's that, on
// every display, sends the graphics calls of one recorded viewer frame (see
// record-frame) and nothing else. It computes nothing: the frame is read into
// memory once at start, and the display callback only walks it, so what a
// frame costs here is what the graphics library and the toolkit cost for that
// exact call stream.
//
// The set-up is the viewer's: same window request and display mode, its own
// init, resize and idle, the same callbacks, and the first frame pending from
// the start. Esc or q quits.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/glut.h>

#include "controls/shell.h"
#include "real_frame/frame_file.h"

namespace {

frame_file::Frame frame;

void display()
{
    const uint8_t* op = frame.ops.data();
    const uint8_t* const end = op + frame.ops.size();
    const float* f = frame.f.data();
    const int32_t* i = frame.i.data();
    for (; op != end; ++op) {
        switch (*op) {
        case frame_file::Color:
            glColor4f(f[0], f[1], f[2], f[3]);
            f += 4;
            break;
        case frame_file::Vertex:
            glVertex2i(i[0], i[1]);
            i += 2;
            break;
        case frame_file::Clear:
            glClear((GLbitfield)i[0]);
            i += 1;
            break;
        case frame_file::PointSize:
            glPointSize(f[0]);
            f += 1;
            break;
        case frame_file::Begin:
            glBegin((GLenum)i[0]);
            i += 1;
            break;
        case frame_file::End:
            glEnd();
            break;
        case frame_file::RasterPos:
            glRasterPos2i(i[0], i[1]);
            i += 2;
            break;
        case frame_file::Bitmap:
            glutBitmapCharacter(GLUT_BITMAP_9_BY_15, i[0]);
            i += 1;
            break;
        case frame_file::Flush:
            glFlush();
            break;
        case frame_file::IdleOff:
            glutIdleFunc(NULL);
            break;
        }
    }
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27 || key == 'q' || key == 'Q') exit(0);
}

void specialkey(int, int, int) {}

}  // namespace

int main(int argc, char** argv)
{
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(800, 600);
    glutInit(&argc, argv);  // takes the toolkit's own options (-geometry, ...)
    if (argc != 2) {
        fprintf(stderr, "usage: replay-frame [toolkit options] FRAME_FILE\n");
        return 2;
    }
    std::string why;
    if (!frame_file::read(argv[1], &frame, &why)) {
        fprintf(stderr, "replay-frame: %s\n", why.c_str());
        return 1;
    }
    glutInitDisplayMode(0);
    glutCreateWindow("HSV color model (floor)");
    fprintf(stderr, "replay-frame: GL renderer %s\n", (const char*)glGetString(GL_RENDERER));
    init();
    glutDisplayFunc(display);
    glutReshapeFunc(resize);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialkey);
    glutIdleFunc(idle);
    glutMainLoop();
    exit(0);
}
