// What the range's shape and the kept solid cost on the software canvas: a
// frame with and without the shape, the shape alone, a frame that changes
// the view with the solid kept and without, and a frame of the same view
// laid from the kept copy against a whole one.
#include <benchmark/benchmark.h>

#include <GL/glut.h>

#include "controls/goto_view.h"
#include "controls/keys.h"
#include "controls/shell.h"
#include "view/state.h"
#include "canvas/canvas.h"
#include "scene/frame.h"
#include "scene/range_shape.h"

namespace {

struct Mode {
    int surface, prism, tree, outline;
};

void set_view(const Mode& m)
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    outline_asked = 1;
    View v;
    v.surface = m.surface;
    v.prism = m.prism;
    v.tree = m.tree;
    v.outline = m.outline;
    v.ith = 60;
    v.iph = 30;
    goto_view(v);
    range_shown = false;
    solid_kept = false;
}

const HsvRange red{340.0, 20.0, 50.0, 100.0, 25.0, 100.0};
const HsvRange wide{30.0, 300.0, 10.0, 100.0, 10.0, 100.0};

// A whole frame: no range (arg 0), the red range (1), a wide one (2).
void frame(benchmark::State& state, Mode m)
{
    set_view(m);
    range_shown = state.range(0) != 0;
    range_shape = state.range(0) == 2 ? wide : red;
    for (auto _ : state) display();
    range_shown = false;
}

// The shape alone over a finished frame.
void shape_only(benchmark::State& state, Mode m)
{
    set_view(m);
    range_shown = true;
    range_shape = state.range(0) == 2 ? wide : red;
    display();
    for (auto _ : state) draw_range_shape();
    range_shown = false;
}

// Frames that each turn the view a degree on, with the solid kept (arg 1)
// or not (0): a new view is neither laid nor recorded.
void turning(benchmark::State& state, Mode m)
{
    set_view(m);
    solid_kept = state.range(0) != 0;
    for (auto _ : state) {
        specialkey(GLUT_KEY_LEFT, 0, 0);
        display();
    }
    solid_kept = false;
}

// A turn, then a second frame of the new view: with the solid kept (arg 1)
// the second frame records the copy; without (0) both are whole.
void settling(benchmark::State& state, Mode m)
{
    set_view(m);
    solid_kept = state.range(0) != 0;
    for (auto _ : state) {
        specialkey(GLUT_KEY_LEFT, 0, 0);
        display();
        display();
    }
    solid_kept = false;
}

// Frames of the same view, as a new range gives them: whole (arg 0) or laid
// from the kept copy (1); the range's shape drawn in both.
void same_view(benchmark::State& state, Mode m)
{
    set_view(m);
    solid_kept = state.range(0) != 0;
    range_shown = true;
    int i = 0;
    display();
    for (auto _ : state) {
        range_shape = i++ % 2 ? wide : red;
        display();
    }
    solid_kept = false;
    range_shown = false;
}

}  // namespace

#define MODE(name, ...)                                                                                     \
    BENCHMARK_CAPTURE(frame, name, Mode{__VA_ARGS__})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(shape_only, name, Mode{__VA_ARGS__})->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);    \
    BENCHMARK_CAPTURE(turning, name, Mode{__VA_ARGS__})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(settling, name, Mode{__VA_ARGS__})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);      \
    BENCHMARK_CAPTURE(same_view, name, Mode{__VA_ARGS__})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)

MODE(hexcone, 1, 0, 0, 0);
MODE(prism, 1, 1, 0, 0);
MODE(tree, 1, 0, 1, 0);
MODE(wireframe, 0, 0, 0, 0);
MODE(outline, 1, 0, 0, 1);

BENCHMARK_MAIN();
