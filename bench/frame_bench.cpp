// One frame of the viewer per mode, with the graphics calls going to a sink
// that only counts: the program's own work per frame and per sample.
#include <benchmark/benchmark.h>

#include "view/state.h"
#include "reference/reference.h"
#include "scene/frame.h"

namespace {

struct Mode {
    int surface, prism, tree, gammacorr;
    long samples;
};

void set_view(const Mode& m)
{
    view_start();
    surface = m.surface;
    prism = m.prism;
    tree = m.tree;
    gammacorr = m.gammacorr;
    axis = 0;
}

void frame(benchmark::State& state, Mode m)
{
    set_view(m);
    for (auto _ : state) display();
    state.SetItemsProcessed(state.iterations() * m.samples);
}

// The same frame drawn by the plain renderer the tests compare against: one
// function call per sample, a switch per sector, colour converted first.
void straightforward(benchmark::State& state, Mode m)
{
    canvas::View v;
    v.surface = m.surface;
    v.prism = m.prism;
    v.tree = m.tree;
    v.gammacorr = m.gammacorr;
    for (auto _ : state) ref::display(v);
    state.SetItemsProcessed(state.iterations() * m.samples);
}

}  // namespace

#define MODE(name, ...)                                                                    \
    BENCHMARK_CAPTURE(frame, name, Mode{__VA_ARGS__})->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(straightforward, name, Mode{__VA_ARGS__})->Unit(benchmark::kMillisecond)

// Samples per frame: surfaces 2 x 6 x 401 x 200, base 6 x 401 x 200,
// leaves 6 x 401 x 200; wireframe 100,920 (surfaces).
MODE(pyramid_surface, 1, 0, 0, 0, 962400);
MODE(prism_surface_base, 1, 1, 0, 0, 1443600);
MODE(tree_surface, 1, 0, 1, 0, 481200);
MODE(wireframe, 0, 0, 0, 0, 100920);
MODE(pyramid_surface_gamma, 1, 0, 0, 1, 962400);
MODE(prism_surface_base_gamma, 1, 1, 0, 1, 1443600);
MODE(tree_surface_gamma, 1, 0, 1, 1, 481200);
MODE(wireframe_gamma, 0, 0, 0, 1, 100920);

BENCHMARK_MAIN();
