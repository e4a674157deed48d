// What a picture's cloud costs a frame: the frame on the software canvas
// without a cloud and with 100,000 and 1,000,000 distinct colours, per point
// of the cloud against per sample of the solid; and a new range's frame over
// a million colours, drawn whole or with the solid and the cloud kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>

#include "controls/goto_view.h"
#include "controls/shell.h"
#include "view/state.h"
#include "canvas/canvas.h"
#include "colour/range.h"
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

// A camera's frames as the page takes them: each frame's 640 x 480 pixels
// (noise over a gradient, about 200,000 colours, a new draw each frame) read
// into the cloud's set, the frame's pixels inside a range counted (arg 1) or
// not (arg 0), then the solid's frame with the new cloud, in wireframe.
void camera(benchmark::State& state)
{
    const int w = 640, h = 480;
    std::vector<uint8_t> frames[4];
    std::mt19937 rnd(3);
    for (std::vector<uint8_t>& f : frames) {
        f.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int n = int(rnd() % 41) - 20;
                uint8_t* p = &f[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(std::min(255, std::max(0, x * 255 / w + n)));
                p[1] = uint8_t(std::min(255, std::max(0, y * 255 / h + n + int(rnd() % 9) - 4)));
                p[2] = uint8_t(std::min(255, std::max(0, 128 + n + int(rnd() % 9) - 4)));
                p[3] = 255;
            }
    }
    view_start();
    init();
    resize(canvas_w, canvas_h);
    View v;
    v.surface = 0;
    v.ith = 60;
    v.iph = 30;
    goto_view(v);
    const HsvRange range = {340, 40, 30, 100, 20, 100};
    ColourSet sets[2], inside;
    int i = 0;
    for (auto _ : state) {
        ColourSet& set = sets[i % 2];
        const std::vector<uint8_t>& f = frames[i++ % 4];
        set.clear();
        set.add_row(f.data(), w * h);
        cloud_colours = &set;
        describe_cloud("camera", w, h, nullptr);
        if (state.range(0)) {
            cloud_points_inside(range, &inside);
            uint64_t in = 0;
            for (size_t k = 0; k < f.size(); k += 4)
                in += f[k + 3] != 0 && inside.test(uint32_t(f[k]) << 16 | uint32_t(f[k + 1]) << 8 | f[k + 2]);
            benchmark::DoNotOptimize(in);
            cloud_inside = &inside;
        }
        display();
        cloud_inside = nullptr;
    }
    state.counters["colours"] = sets[0].count();
    cloud_colours = nullptr;
}

}  // namespace

BENCHMARK(camera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, wireframe, 0)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, surface, 1)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(range_step, wireframe, 0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(range_step, surface, 1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
