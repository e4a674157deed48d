// hsv-snapshot's two steps, each on its own: drawing the view on the software
// canvas, and encoding the picture as PNG (into memory; the counter 'bytes'
// is the file's size).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "snapshot/snapshot.h"

namespace {

View mode(int surface, int prism, int tree, int gammacorr)
{
    View v;
    v.surface = surface;
    v.prism = prism;
    v.tree = tree;
    v.gammacorr = gammacorr;
    return v;
}
View start_view() { return View{}; }
View prism_view() { return mode(1, 1, 0, 0); }

void render(benchmark::State& state, View v)
{
    for (auto _ : state) render_snapshot(v, true);
}

void encode(benchmark::State& state, View v)
{
    render_snapshot(v, true);
    Picture pic = snapshot_picture(false);
    size_t bytes = 0;
    for (auto _ : state) {
        char* buf = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&buf, &size);
        std::string error;
        if (!encode_png(f, pic, false, &error)) state.SkipWithError(error.c_str());
        fclose(f);
        bytes = size;
        free(buf);
    }
    state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(render, start, start_view())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, prism, prism_view())->Unit(benchmark::kMillisecond);
// Every mode of the compute benchmark, named as it names them, drawn on the
// canvas: what the web version's frame is compared with.
#define MODE(name, ...) BENCHMARK_CAPTURE(render, name, mode(__VA_ARGS__))->Unit(benchmark::kMillisecond)
MODE(pyramid_surface, 1, 0, 0, 0);
MODE(prism_surface_base, 1, 1, 0, 0);
MODE(tree_surface, 1, 0, 1, 0);
MODE(wireframe, 0, 0, 0, 0);
MODE(pyramid_surface_gamma, 1, 0, 0, 1);
MODE(prism_surface_base_gamma, 1, 1, 0, 1);
MODE(tree_surface_gamma, 1, 0, 1, 1);
MODE(wireframe_gamma, 0, 0, 0, 1);
BENCHMARK_CAPTURE(encode, start, start_view())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, prism, prism_view())->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
