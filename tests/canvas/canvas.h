// A recording stand-in for the gl* and glut* functions the viewer calls.
// Linked instead of the real libraries, it records every call in order and
// lights pixels of an 800 x 600 RGB framebuffer the way the real pipeline
// does: a point at integer (x, y) inside a GL_POINTS batch lights that pixel
// with the current colour, each channel rounded to 8 bits; glClear fills the
// framebuffer with the clear colour. Bitmap text is recorded, not drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace canvas {

enum class Op : uint8_t {
    ClearColor, Clear, Viewport, LoadIdentity, Ortho, PointSize, Begin, End, Color, Vertex,
    RasterPos, Flush,
    Init, InitWindowPosition, InitWindowSize, InitDisplayMode, CreateWindow, DisplayFunc,
    ReshapeFunc, KeyboardFunc, SpecialFunc, IdleFunc, PostRedisplay, MainLoop, BitmapCharacter,
};

// One call: its operation and up to six arguments. Pointers are recorded as
// 1 (set) or 0 (null); glutIdleFunc also keeps which function it got.
struct Call {
    Op op;
    std::array<double, 6> a;
    bool operator==(const Call& o) const { return op == o.op && a == o.a; }
};

const char* name(Op op);
std::string describe(const Call& c);

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr int W = 800, H = 600;

struct State {
    std::vector<Call> calls;
    bool record = true;              // false: only draw, keep no call list
    std::array<Rgb, W * H> fb{};     // row-major, fb[y * W + x]
    Rgb colour{0, 0, 0};             // current colour, as 8-bit levels
    std::array<float, 4> colour_f{}; // current colour as sent
    Rgb clear{0, 0, 0};
    bool in_batch = false;
    int errors = 0;                  // misuse: vertex outside a batch, nested batch, ...
    long vertices = 0;               // points sent, recorded or not
    void (*idle)() = nullptr;        // the installed idle callback
    void (*display)() = nullptr;
    std::string title;
    std::string text;                // bytes passed to glutBitmapCharacter
    bool throw_on_main_loop = true;  // glutMainLoop throws MainLoopEntered
};
extern State st;

struct MainLoopEntered {};

// Empties the call list and the framebuffer (black) and forgets all state.
void reset();

inline Rgb pixel(int x, int y) { return st.fb[y * W + x]; }

// Calls of one kind, in order.
std::vector<Call> only(Op op);

// Writes the framebuffer as a binary PPM.
void save_ppm(const std::string& path);

// 8-bit level of a colour channel as the pipeline stores it.
uint8_t to_level(float f);

}  // namespace canvas
