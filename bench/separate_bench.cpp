// The best range for object and background picks: separate() on picks drawn
// from a red object and an orange background, shaded and noisy, that either
// stay apart in hue or overlap, at a few sizes of pick (pixels of each
// kind), in degrees and in OpenCV's units. Reports the time and whether the search finished within its limit
// (exact 1) or stopped there (0, with the bound it kept).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "colour/conversion.h"
#include "colour/separate.h"

namespace {

// Pixels of each kind; the background's hue centre (25: apart from the
// object's 355, 10: overlapping it).
std::vector<PickedColour> picks(int pixels, double background_hue)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> spread(0, 1);
    std::uniform_real_distribution<double> shade(0, 1);
    std::map<uint32_t, PickedColour> by_colour;
    auto add = [&](double h, double s, double v, bool object) {
        double r, g, b;
        hsv_to_rgb(std::fmod(h + 720.0, 360.0), std::clamp(s, 0.0, 1.0), std::clamp(v, 0.0, 1.0), &r, &g, &b);
        uint32_t c = uint32_t(std::lround(r * 255)) << 16 | uint32_t(std::lround(g * 255)) << 8 |
                     uint32_t(std::lround(b * 255));
        PickedColour& p = by_colour.try_emplace(c, PickedColour{c, 0, 0}).first->second;
        (object ? p.object : p.background)++;
    };
    for (int i = 0; i < pixels; i++) {
        add(355 + 8 * spread(rng), 0.75 + 0.08 * spread(rng), 0.35 + 0.6 * shade(rng), true);
        add(background_hue + 5 * spread(rng), 0.7 + 0.1 * spread(rng), 0.3 + 0.6 * shade(rng), false);
    }
    std::vector<PickedColour> out;
    for (const auto& [c, p] : by_colour) out.push_back(p);
    return out;
}

void BM_Separate(benchmark::State& state)
{
    std::vector<PickedColour> p = picks(int(state.range(0)), double(state.range(1)));
    // Arg 2: the units, 0 degrees, 1 opencv.
    Units units = state.range(2) ? Units::kOpenCv : Units::kDegrees;
    Separation s{};
    for (auto _ : state) s = separate(p.data(), p.size(), default_tolerance(units), units);
    state.counters["colours"] = double(p.size());
    state.counters["exact"] = s.exact;
    state.counters["bound"] = s.bound;
    state.SetLabel(s.text);
}

}  // namespace

BENCHMARK(BM_Separate)
    ->ArgsProduct({{2000, 10000, 40000}, {25, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
