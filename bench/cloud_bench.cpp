// What a picture's cloud costs a frame: the frame on the software canvas
// without a cloud and with 100,000 and 1,000,000 distinct colours, per point
// of the cloud against per sample of the solid; and a new range's frame over
// a million colours, drawn whole or with the solid and the cloud kept.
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

// Colours with red above green, and those with green above blue: two ranges
// that split a cloud differently.
const ColourSet& range_colours(int which)
{
    static ColourSet sets[2];
    static bool made = false;
    if (!made) {
        for (uint32_t c = 0; c < ColourSet::kColours; c++) {
            uint32_t r = c >> 16, g = c >> 8 & 255, b = c & 255;
            if (r > g) sets[0].insert(c);
            if (g > b) sets[1].insert(c);
        }
        made = true;
    }
    return sets[which];
}

// Frames of one view as a range slider gives them, the colours inside
// changing each frame: whole (arg 0) or with the solid and the cloud kept
// (1), recorded before the timing starts.
void range_step(benchmark::State& state, int surface_flag)
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    View v;
    v.surface = surface_flag;
    v.ith = 60;
    v.iph = 30;
    goto_view(v);
    cloud_colours = &colours(1000000);
    describe_cloud("random", 1, 1000000, nullptr);
    cloud_inside = &range_colours(0);
    solid_kept = state.range(0) != 0;
    display();
    display();
    int i = 0;
    for (auto _ : state) {
        cloud_inside = &range_colours(++i % 2);
        display();
    }
    solid_kept = false;
    cloud_colours = cloud_inside = nullptr;
}

}  // namespace

BENCHMARK_CAPTURE(frame, wireframe, 0)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, surface, 1)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(range_step, wireframe, 0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(range_step, surface, 1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
