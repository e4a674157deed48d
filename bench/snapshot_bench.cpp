// hsv-snapshot's two steps, each on its own: drawing the view on the software
// canvas, and encoding the picture as PNG (into memory; the counter 'bytes'
// is the file's size).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "snapshot/snapshot.h"

namespace {

View start_view() { return View{}; }
View prism_view()
{
    View v;
    v.prism = 1;
    return v;
}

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
BENCHMARK_CAPTURE(encode, start, start_view())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, prism, prism_view())->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
