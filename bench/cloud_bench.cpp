// What a picture's cloud costs a frame: the frame on the software canvas
// without a cloud and with 100,000 and 1,000,000 distinct colours, per point
// of the cloud against per sample of the solid.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "app/goto_view.h"
#include "app/shell.h"
#include "view/state.h"
#include "canvas/canvas.h"
#include "image/colour_set.h"
#include "scene/cloud.h"
#include "scene/frame.h"

namespace {

// n random distinct colours, a set of its own for each n, made once.
ColourSet& colours(int n)
{
    static std::map<int, ColourSet> sets;
    auto [it, fresh] = sets.try_emplace(n);
    if (fresh) {
        std::mt19937 rnd(15);
        for (int added = 0; added < n;) {
            uint32_t rgb = rnd() & 0xffffff;
            if (it->second.test(rgb)) continue;
            it->second.insert(rgb);
            added++;
        }
    }
    return it->second;
}

void frame(benchmark::State& state, int surface_flag)
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    View v;
    v.surface = surface_flag;
    v.ith = 60;
    v.iph = 30;
    goto_view(v);
    int n = (int)state.range(0);
    cloud_colours = n ? &colours(n) : nullptr;
    if (n) describe_cloud("random", 1, n, nullptr);
    if (n) display();  // the places are made once, for the picture
    for (auto _ : state) display();
    state.counters["points"] = n;
    cloud_colours = nullptr;
}

}  // namespace

BENCHMARK_CAPTURE(frame, wireframe, 0)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, surface, 1)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
