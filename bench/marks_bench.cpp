// What marks and the read-out cost: one frame on the software canvas with no
// mark and with 20, and a press on the picture up to its read-out line (the
// probe of the pixel and the text, no frame).
#include <benchmark/benchmark.h>

#include <GL/glut.h>

#include <string>

#include "controls/goto_view.h"
#include "controls/mouse.h"
#include "controls/shell.h"
#include "view/state.h"
#include "canvas/canvas.h"
#include "scene/frame.h"
#include "scene/marks.h"

namespace {

const char* const palette[20] = {
    "red", "orange", "gold", "yellow", "chartreuse", "green", "teal", "cyan", "deepskyblue", "#2158a6",
    "navy", "indigo", "purple", "magenta", "deeppink", "white", "silver", "gray", "black", "hsv(30, 50%, 50%)",
};

void set_view(int prism_flag, int tree_flag, int nmark)
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    View v;
    v.prism = prism_flag;
    v.tree = tree_flag;
    v.ith = 60;
    v.iph = 30;
    goto_view(v);
    nmarks = 0;
    std::string error;
    for (int i = 0; i < nmark; i++) add_mark(palette[i], &error);
}

void frame(benchmark::State& state, int prism_flag, int tree_flag)
{
    set_view(prism_flag, tree_flag, (int)state.range(0));
    for (auto _ : state) display();
    nmarks = 0;
}

// The marks alone, drawn over a finished frame: what 20 of them add to it.
void marks_only(benchmark::State& state, int prism_flag, int tree_flag)
{
    set_view(prism_flag, tree_flag, 20);
    display();
    for (auto _ : state) draw_marks();
    nmarks = 0;
}

// Presses on a grid over the solid's box, most of them on the solid.
void press(benchmark::State& state, int prism_flag, int tree_flag)
{
    set_view(prism_flag, tree_flag, 0);
    display();
    int i = 0;
    for (auto _ : state) {
        int x = 350 + (i * 37) % 300, y = 110 + (i * 53) % 480;
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
        i++;
    }
}

}  // namespace

BENCHMARK_CAPTURE(frame, hexcone, 0, 0)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, prism, 1, 0)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, tree, 0, 1)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(marks_only, hexcone, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(marks_only, prism, 1, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(marks_only, tree, 0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(press, hexcone, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(press, prism, 1, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(press, tree, 0, 1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
