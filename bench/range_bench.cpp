// hsv-range on a 12-megapixel JPEG against reading the picture's colours
// alone: in this process (CPU medians), and as whole processes started anew
// each time (CPU time of the child from getrusage, and wall time).
//
// Usage: range-bench [benchmark options]. It runs itself with
// "--colours-alone FILE" for the process that only reads the colours.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colour/range.h"
#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "image/range_count.h"
#include "image/image_file.h"
#include "child_times.h"
#include "image/test_images.h"

namespace {

const int kWidth = 4000, kHeight = 3000;
const HsvRange kRange = {340, 20, 50, 100, 25, 100};
const char* const kRangeText = "340-20,50-100,25-100";

const std::string& jpeg()
{
    static const std::string path = "/tmp/hsv-range-bench-4000x3000.jpg";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        JpegPicture p;
        p.width = kWidth;
        p.height = kHeight;
        p.samples = photo(kWidth, kHeight, 1);
        write_file(path + ".tmp", encode_jpeg(p));
        rename((path + ".tmp").c_str(), path.c_str());
    }
    return path;
}

uint64_t colours_alone(const std::string& path)
{
    static ColourSet set;
    set.clear();
    std::string error;
    read_image(path, [&](const uint8_t* rgba, int width) { set.add_row(rgba, width); }, nullptr, &error);
    return set.count();
}

uint64_t share(const std::string& path)
{
    static ColourTally tally;
    tally.clear();
    std::string error;
    read_image(path, [&](const uint8_t* rgba, int width) { tally.add_row(rgba, width); }, nullptr, &error);
    tally.finish();
    return RangeCount(tally).pixels_in(kRange, nullptr);
}

void BM_ColoursAlone(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(colours_alone(jpeg()));
}
void BM_TallyAndShare(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(share(jpeg()));
}
// The share of a range on the picture's counted colours, in degrees and in
// OpenCV's units (the same reds: 340-20 degrees is 170-10 in half degrees,
// 50 % and 25 % are 128 and 64): arg 0, 1, 2 the units; kept 1 with the
// values kept, as a slider's steps find them. In the opencv units the
// count keeps each colour's 8-bit hue from the first range on either way,
// so both rows time a range after the first.
const ColourTally& counted()
{
    static ColourTally tally;
    static bool read = false;
    if (!read) {
        std::string error;
        tally.clear();
        read_image(jpeg(), [&](const uint8_t* rgba, int width) { tally.add_row(rgba, width); }, nullptr, &error);
        tally.finish();
        read = true;
    }
    return tally;
}

void BM_ShareInUnits(benchmark::State& state)
{
    const HsvRange ranges[3] = {kRange, {170, 10, 128, 255, 64, 255, Units::kOpenCv},
                                {242, 14, 128, 255, 64, 255, Units::kOpenCvFull}};
    const ColourTally& tally = counted();
    RangeCount count(tally);
    if (state.range(1)) count.keep_values();
    const HsvRange& r = ranges[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(count.pixels_in(r, nullptr));
    state.SetLabel(std::string(units_name(r.units)) + (state.range(1) ? ", values kept" : ""));
}
BENCHMARK(BM_ShareInUnits)->ArgsProduct({{0, 1, 2}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareInUnits)->ArgsProduct({{0, 1, 2}, {1}})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ColoursAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallyAndShare)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--colours-alone") == 0) {
        printf("%llu\n", (unsigned long long)colours_alone(argv[2]));
        return 0;
    }
    std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
    char exe[4096];
    ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
    jpeg();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Whole processes, taking turns, so that the machine's slow spells fall on both.
    const int kRounds = 11;
    std::vector<double> alone_cpu, alone_wall, range_cpu, range_wall;
    for (int i = 0; i < kRounds; i++) {
        Times a = run({exe, "--colours-alone", jpeg()});
        Times r = run({HSV_RANGE_BIN, kRangeText, jpeg()});
        alone_cpu.push_back(a.cpu), alone_wall.push_back(a.wall);
        range_cpu.push_back(r.cpu), range_wall.push_back(r.wall);
    }
    printf("\nWhole processes on the 12-megapixel JPEG, medians of %d:\n", kRounds);
    printf("  %-44s %7.1f ms CPU %7.1f ms wall\n", "reading its colours alone", median(alone_cpu), median(alone_wall));
    printf("  %-44s %7.1f ms CPU %7.1f ms wall\n", "hsv-range RANGE PICTURE", median(range_cpu), median(range_wall));
    printf("  %-44s %7.2f CPU     %7.2f wall   (target <= 1.3)\n", "ratio", median(range_cpu) / median(alone_cpu),
           median(range_wall) / median(alone_wall));
    return 0;
}
