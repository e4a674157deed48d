/*
 * Implements the C-linkage gl* and glut* entry points. Each call is appended to st.calls as an Op
 * with up to six double arguments, and misuse of glBegin/glEnd batches is counted in st.errors.
 * Drawing calls are forwarded to the canvas_* functions. reset() must run before a test;
 * afterwards describe(), only() and frame() read back the record and the pixels. Turning st.record
 * off stops only the call list, not the checks or the drawing.
 */
#include "recording/canvas.h"

#include <cstdio>
#include <sstream>

#include <GL/glut.h>

namespace canvas {

State st;

void reset()
{
    st.calls.clear();
    // Room for 1<<20 (1048576) calls keeps a frame of many points from reallocating repeatedly
    // while it records.
    st.calls.reserve(1 << 20);
    st.record = true;
    // The clear colour is made black before canvas_clear(), so the clear leaves a black picture.
    canvas_clear_colour(0, 0, 0);
    canvas_clear();
    canvas_colour(0, 0, 0);
    canvas_text_shown = true;
    st.in_batch = false;
    st.errors = 0;
    st.vertices = 0;
    st.idle = nullptr;
    st.display = nullptr;
    st.title.clear();
    st.text.clear();
    st.throw_on_main_loop = true;
}

std::vector<Rgb> frame()
{
    std::vector<Rgb> out;
    // Pixels go row by row, so pixel (x, y) lands at index y * W + x; with W = 800, pixel (3, 2)
    // is element 1603.
    out.reserve(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) out.push_back(pixel(x, y));
    return out;
}

// Indexed by the numeric value of Op, so these 27 entries must stay in the enum's order.
static const char* const names[] = {
    "glClearColor", "glClear", "glViewport", "glLoadIdentity", "glOrtho", "glPointSize",
    "glBegin", "glEnd", "glColor4f", "glVertex2i", "glRasterPos2i", "glFlush",
    "glutInit", "glutInitWindowPosition", "glutInitWindowSize", "glutInitDisplayMode",
    "glutCreateWindow", "glutDisplayFunc", "glutReshapeFunc", "glutKeyboardFunc",
    "glutSpecialFunc", "glutMouseFunc", "glutMotionFunc", "glutIdleFunc", "glutPostRedisplay", "glutMainLoop",
    "glutBitmapCharacter",
};

const char* name(Op op) { return names[(int)op]; }

// Number of argument slots describe() prints; rec() zero-fills the rest and they are left out.
static int arity(Op op)
{
    switch (op) {
    case Op::ClearColor: case Op::Color: case Op::Viewport: return 4;
    case Op::Ortho: return 6;
    case Op::Vertex: case Op::RasterPos: case Op::InitWindowPosition: case Op::InitWindowSize:
    case Op::BitmapCharacter: return 2;
    case Op::Clear: case Op::PointSize: case Op::Begin: case Op::InitDisplayMode:
    case Op::DisplayFunc: case Op::ReshapeFunc: case Op::KeyboardFunc: case Op::SpecialFunc:
    case Op::MouseFunc: case Op::MotionFunc: case Op::IdleFunc: return 1;
    default: return 0;
    }
}

std::string describe(const Call& c)
{
    std::ostringstream o;
    // Seventeen significant digits print a float argument with its full widened value, so 0.8f
    // does not come out as 0.8.
    o.precision(17);
    o << name(c.op) << "(";
    // A recorded Vertex with 3 and 4 gives "glVertex2i(3, 4)"; LoadIdentity gives
    // "glLoadIdentity()".
    for (int i = 0; i < arity(c.op); i++) o << (i ? ", " : "") << c.a[i];
    o << ")";
    return o.str();
}

std::vector<Call> only(Op op)
{
    std::vector<Call> out;
    for (const Call& c : st.calls)
        if (c.op == op) out.push_back(c);
    return out;
}

static void rec(Op op, double a0 = 0, double a1 = 0, double a2 = 0, double a3 = 0, double a4 = 0,
                double a5 = 0)
{
    // With st.record false nothing is stored, but each caller still runs its checks and drawing
    // after rec().
    if (st.record) st.calls.push_back(Call{op, {a0, a1, a2, a3, a4, a5}});
}

}  // namespace canvas

using namespace canvas;

// The program's graphics and toolkit entry points, with the libraries' own
// declarations (C linkage).
extern "C" {

void* glutBitmap9By15 = nullptr;

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    rec(Op::ClearColor, r, g, b, a);
    canvas_clear_colour(r, g, b);
}

void glClear(GLbitfield mask)
{
    rec(Op::Clear, mask);
    if (st.in_batch) st.errors++;
    // Only the colour bit reaches the canvas; a depth bit is recorded but changes nothing.
    if (mask & GL_COLOR_BUFFER_BIT) canvas_clear();
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { rec(Op::Viewport, x, y, w, h); }
void glLoadIdentity() { rec(Op::LoadIdentity); }
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    rec(Op::Ortho, l, r, b, t, n, f);
}

void glPointSize(GLfloat size)
{
    rec(Op::PointSize, size);
    // Any size other than 1 is counted as misuse, as is changing the size inside a batch.
    if (st.in_batch || size != 1.0f) st.errors++;
}

void glBegin(GLenum mode)
{
    rec(Op::Begin, mode);
    // A nested glBegin or a mode other than GL_POINTS is counted, yet the batch still opens so
    // later vertices are drawn.
    if (st.in_batch || mode != GL_POINTS) st.errors++;
    st.in_batch = true;
}

void glEnd()
{
    rec(Op::End);
    if (!st.in_batch) st.errors++;
    st.in_batch = false;
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    rec(Op::Color, r, g, b, a);
    canvas_colour(r, g, b);
}

void glVertex2i(GLint x, GLint y)
{
    rec(Op::Vertex, x, y);
    // Counted even when recording is off or no batch is open; only points inside a batch reach the
    // canvas.
    st.vertices++;
    if (!st.in_batch) {
        st.errors++;
        return;
    }
    canvas_point(x, y);
}

void glRasterPos2i(GLint x, GLint y)
{
    rec(Op::RasterPos, x, y);
    if (st.in_batch) st.errors++;
    // The raster position moves even when the call is counted as misuse.
    canvas_raster_pos(x, y);
}

void glFlush()
{
    rec(Op::Flush);
    if (st.in_batch) st.errors++;
}

void glutInit(int*, char**) { rec(Op::Init); }
void glutInitWindowPosition(int x, int y) { rec(Op::InitWindowPosition, x, y); }
void glutInitWindowSize(int w, int h) { rec(Op::InitWindowSize, w, h); }
void glutInitDisplayMode(unsigned int mode) { rec(Op::InitDisplayMode, mode); }
int glutCreateWindow(const char* title)
{
    rec(Op::CreateWindow);
    // The title is copied into st.title; the window id returned is always 1.
    st.title = title;
    return 1;
}
void glutDisplayFunc(void (*f)())
{
    // Only whether a callback was given is recorded; the pointer is kept in st.display so a test
    // can call it.
    rec(Op::DisplayFunc, f != nullptr);
    st.display = f;
}
void glutReshapeFunc(void (*f)(int, int)) { rec(Op::ReshapeFunc, f != nullptr); }
void glutKeyboardFunc(void (*f)(unsigned char, int, int)) { rec(Op::KeyboardFunc, f != nullptr); }
void glutSpecialFunc(void (*f)(int, int, int)) { rec(Op::SpecialFunc, f != nullptr); }
void glutMouseFunc(void (*f)(int, int, int, int)) { rec(Op::MouseFunc, f != nullptr); }
void glutMotionFunc(void (*f)(int, int)) { rec(Op::MotionFunc, f != nullptr); }
void glutIdleFunc(void (*f)())
{
    rec(Op::IdleFunc, f != nullptr);
    st.idle = f;
}
void glutPostRedisplay() { rec(Op::PostRedisplay); }
void glutMainLoop()
{
    rec(Op::MainLoop);
    // Throwing hands control back to the test from a main() that enters the loop; with
    // throw_on_main_loop false the call just returns.
    if (st.throw_on_main_loop) throw MainLoopEntered{};
}
void glutBitmapCharacter(void* font, int c)
{
    rec(Op::BitmapCharacter, font == GLUT_BITMAP_9_BY_15, c);
    if (st.in_batch) st.errors++;
    // Every byte is added to st.text whatever the font, but only 9-by-15 characters are drawn.
    st.text += (char)c;
    if (font == GLUT_BITMAP_9_BY_15) canvas_char((unsigned char)c);
}

}  // extern "C"
