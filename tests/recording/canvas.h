// A recording stand-in for the gl* and glut* functions the viewer calls.
// Linked instead of the real libraries, it records every call in order,
// checks that points come only inside a batch, and draws on the software
// canvas (src/canvas) exactly as the snapshot tool does: points, clears and
// bitmap text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace canvas {

enum class Op : uint8_t {
    ClearColor, Clear, Viewport, LoadIdentity, Ortho, PointSize, Begin, End, Color, Vertex,
    RasterPos, Flush,
    Init, InitWindowPosition, InitWindowSize, InitDisplayMode, CreateWindow, DisplayFunc,
    ReshapeFunc, KeyboardFunc, SpecialFunc, MouseFunc, MotionFunc, IdleFunc, PostRedisplay, MainLoop, BitmapCharacter,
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

// Empties the call list and the picture (black) and forgets all state.
void reset();

inline Rgb pixel(int x, int y)
{
    const uint8_t* p = canvas_rgba[y][x];
    return Rgb{p[0], p[1], p[2]};
}

// The whole picture, row-major.
std::vector<Rgb> frame();

// Calls of one kind, in order.
std::vector<Call> only(Op op);


}  // namespace canvas
