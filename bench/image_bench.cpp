// Reading a 12-megapixel photo into its colour set, against the decoders
// alone; and the peak memory of reading 12 and 100 megapixels.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "image/range_count.h"
#include "image/image_file.h"
#include "image/test_images.h"

namespace {

// 4000 x 3000 is 12,000,000 pixels. BM_SetAddRows and the other adding benchmarks index the
// decoded photo as kHeight rows of kWidth * 4 bytes, so these must match the size the JPEG is
// written at.
const int kWidth = 4000, kHeight = 3000;  // 12 megapixels
const int kBigSide = 10000;               // 100 megapixels

// For example, photo_path(4000, 3000, "jpg") gives "/tmp/hsv-image-bench-4000x3000.jpg". The files
// stay in /tmp and main reuses them on later runs.
std::string photo_path(int width, int height, const char* ext)
{
    return "/tmp/hsv-image-bench-" + std::to_string(width) + "x" + std::to_string(height) + "." + ext;
}

// A file of size zero counts as absent, so main writes it again.
bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The photo written a row at a time, so that even 100 megapixels take no memory.
void write_photo_jpeg(const std::string& path, int width, int height)
{
    // The photo goes to path + ".tmp" and is renamed only after it is finished, so a non-empty
    // file at path is always a complete photo.
    FILE* f = fopen((path + ".tmp").c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    // Three components, RGB, to match the width * 3 bytes that photo_row fills for each row.
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; y++) {
        photo_row(width, height, y, 1, row.data());
        JSAMPROW p = row.data();
        // One scanline per call, from the single row buffer that was just refilled.
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(f);
    rename((path + ".tmp").c_str(), path.c_str());
}

void write_photo_png(const std::string& path, int width, int height)
{
    FILE* f = fopen((path + ".tmp").c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // 8 bits per channel RGB without interlacing, so rows can be written top to bottom one at a
    // time.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; y++) {
        photo_row(width, height, y, 1, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    rename((path + ".tmp").c_str(), path.c_str());
}

// libjpeg-turbo's own decode, rows thrown away.
void decode_jpeg(const std::string& path, J_COLOR_SPACE space)
{
    FILE* f = fopen(path.c_str(), "rb");
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = space;
    jpeg_start_decompress(&d);
    // rec_outbuf_height is the number of rows libjpeg would like per read call. The buffer holds
    // that many rows of out_color_components bytes per pixel (3 for JCS_RGB, 4 for JCS_EXT_RGBA),
    // and each call overwrites it.
    int n = d.rec_outbuf_height;
    std::vector<uint8_t> pixels(size_t(n) * d.output_width * d.out_color_components);
    std::vector<JSAMPROW> rows(n);
    for (int i = 0; i < n; i++) rows[i] = &pixels[size_t(i) * d.output_width * d.out_color_components];
    while (d.output_scanline < d.output_height) jpeg_read_scanlines(&d, rows.data(), JDIMENSION(n));
    benchmark::DoNotOptimize(pixels.data());
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    fclose(f);
}

// libpng's own decode of the file's RGB, rows thrown away.
void decode_png(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    // For this 8-bit RGB file, one row is 3 * width bytes (12,000 for the 12 MP photo), reused for
    // every row.
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); y++) png_read_row(png, row.data(), nullptr);
    benchmark::DoNotOptimize(row.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
}

// The callback does nothing with the rows, so this times read_image's decoding alone. On failure
// the error goes to standard error and the timing carries on.
void read_only(const std::string& path)
{
    std::string error;
    if (!read_image(path, [](const uint8_t* rgba, int) { benchmark::DoNotOptimize(rgba); }, nullptr, &error))
        fprintf(stderr, "%s\n", error.c_str());
}

// The set is cleared first, so its count reflects one read of the photo and not the sum of all
// iterations.
void read_into(const std::string& path, ColourSet* set)
{
    std::string error;
    set->clear();
    if (!read_image(path, [&](const uint8_t* rgba, int width) { set->add_row(rgba, width); }, nullptr, &error))
        fprintf(stderr, "%s\n", error.c_str());
}

// Each path is built once, on the first call, and kept in a function-local static.
const std::string& jpeg12() { static std::string p = photo_path(kWidth, kHeight, "jpg"); return p; }
const std::string& png12() { static std::string p = photo_path(kWidth, kHeight, "png"); return p; }

void BM_JpegLibjpegRGB(benchmark::State& state)
{
    for (auto _ : state) decode_jpeg(jpeg12(), JCS_RGB);
}
void BM_JpegLibjpegRGBA(benchmark::State& state)
{
    for (auto _ : state) decode_jpeg(jpeg12(), JCS_EXT_RGBA);
}
void BM_JpegReadImage(benchmark::State& state)
{
    for (auto _ : state) read_only(jpeg12());
}
void BM_JpegIntoSet(benchmark::State& state)
{
    ColourSet set;
    for (auto _ : state) read_into(jpeg12(), &set);
    // This is the colour count of the last iteration's read.
    state.counters["colours"] = set.count();
}
void BM_PngLibpng(benchmark::State& state)
{
    for (auto _ : state) decode_png(png12());
}
void BM_PngReadImage(benchmark::State& state)
{
    for (auto _ : state) read_only(png12());
}
void BM_PngIntoSet(benchmark::State& state)
{
    ColourSet set;
    for (auto _ : state) read_into(png12(), &set);
    state.counters["colours"] = set.count();
}

// The adding alone: the photo's 12 megapixels, decoded once, added row by row.
std::vector<uint8_t> decoded_photo()
{
    // Each row's width * 4 RGBA bytes are appended, 48,000,000 bytes for the 12 MP photo. This is
    // done once, outside the timing loops that use it.
    std::vector<uint8_t> rgba;
    std::string error;
    read_image(jpeg12(), [&](const uint8_t* p, int w) { rgba.insert(rgba.end(), p, p + size_t(w) * 4); }, nullptr, &error);
    return rgba;
}

void BM_SetAddRows(benchmark::State& state)
{
    std::vector<uint8_t> rgba = decoded_photo();
    ColourSet set;
    for (auto _ : state) {
        set.clear();
        // Row y starts at byte y * 4000 * 4; for example, row 1 starts at 16,000.
        for (int y = 0; y < kHeight; y++) set.add_row(&rgba[size_t(y) * kWidth * 4], kWidth);
    }
    state.counters["colours"] = set.count();
}

void BM_SetAddRowsCountingInside(benchmark::State& state)
{
    std::vector<uint8_t> rgba = decoded_photo();
    ColourSet set, inside;
    // Every third colour value (0, 3, 6, ...) is inside, about a third of all colours. The counter
    // below reports the photo's share of pixels that fall inside.
    for (uint32_t c = 0; c < ColourSet::kColours; c += 3) inside.insert(c);
    for (auto _ : state) {
        set.clear();
        for (int y = 0; y < kHeight; y++) set.add_row(&rgba[size_t(y) * kWidth * 4], kWidth, inside);
    }
    state.counters["inside"] = double(set.pixels_inside()) / double(set.pixels());
}

// The per-colour pixel counts: while reading, and the adding alone with the
// gathering of the counts after it.
void BM_JpegIntoTally(benchmark::State& state)
{
    ColourTally tally;
    std::string error;
    for (auto _ : state) {
        tally.clear();
        read_image(jpeg12(), [&](const uint8_t* rgba, int width) { tally.add_row(rgba, width); }, nullptr, &error);
        // finish runs inside the timing loop, so the gathering of the counts is timed with each
        // read.
        tally.finish();
    }
    state.counters["colours"] = double(tally.size());
}

void BM_TallyAddRows(benchmark::State& state)
{
    std::vector<uint8_t> rgba = decoded_photo();
    ColourTally tally;
    for (auto _ : state) {
        tally.clear();
        for (int y = 0; y < kHeight; y++) tally.add_row(&rgba[size_t(y) * kWidth * 4], kWidth);
        tally.finish();
    }
    state.counters["colours"] = double(tally.size());
}

// A range's share of the pixels from the counts: the distinct colours' cost,
// each converted (arg 0) or from the values kept for many ranges (1).
void BM_TallyPixelsIn(benchmark::State& state)
{
    std::vector<uint8_t> rgba = decoded_photo();
    ColourTally tally;
    // The tally is built once before timing, so only pixels_in is measured.
    for (int y = 0; y < kHeight; y++) tally.add_row(&rgba[size_t(y) * kWidth * 4], kWidth);
    tally.finish();
    RangeCount count(tally);
    // With arg 1 the values are kept before the loop, and every timed call reuses them.
    if (state.range(0)) count.keep_values();
    ColourSet inside;
    // This is the same range as kRange in range_bench: hue 340 to 20 degrees, wrapping through 0,
    // saturation 50 to 100 % and value 25 to 100 %.
    HsvRange r = {340, 20, 50, 100, 25, 100};
    uint64_t n = 0;
    for (auto _ : state) n = count.pixels_in(r, &inside);
    state.counters["inside"] = double(n) / double(tally.pixels());
}

BENCHMARK(BM_JpegLibjpegRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpegRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegReadImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegIntoSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngReadImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngIntoSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetAddRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetAddRowsCountingInside)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegIntoTally)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallyAddRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallyPixelsIn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time (the median when repeated) for the ratios:
// on this virtual machine the wall clock also counts the time the host takes
// the processor away, which varies by half from run to run.
class Reporter : public benchmark::ConsoleReporter {
public:
    // CPU time per benchmark function name, in the run's time unit, which is milliseconds for
    // every benchmark registered here. Arguments are not part of the key, so BM_TallyPixelsIn's
    // two args share one entry.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            std::string name = r.run_name.function_name;
            double t = r.GetAdjustedCPUTime();
            // A median always replaces what is stored and marks the name, so later single runs
            // cannot overwrite it. Without repetitions, the lowest single-run time is kept.
            if (r.aggregate_name == "median") ms[name] = t, medians.insert(name);
            else if (r.aggregate_name.empty() && !medians.count(name) && (!ms.count(name) || t < ms[name])) ms[name] = t;
        }
        // The runs are passed on, so the usual console table still appears.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians;
};

// Run as "--peak FILE" (or "--peak -" to read nothing): reads FILE into a
// colour set in a fresh process and prints its peak resident memory in kB.
int peak(const char* path)
{
    // This runs in a fresh child so that ru_maxrss covers this one read only. The path "-" gives
    // the baseline of the program alone.
    ColourSet set;
    if (strcmp(path, "-") != 0) read_into(path, &set);
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    // It prints "<kB> <colours>" on one line, which run_peak parses.
    printf("%ld %u\n", u.ru_maxrss, set.count());
    return 0;
}

std::string run_peak(const std::string& path)
{
    // /proc/<pid>/exe starts this same binary again, which main sends straight to peak.
    std::string cmd = "/proc/" + std::to_string(getpid()) + "/exe --peak " + path;
    FILE* p = popen(cmd.c_str(), "r");
    char line[100] = "";
    // "?" stands for a child that could not be started or printed nothing.
    if (!p || !fgets(line, sizeof line, p)) return "?";
    pclose(p);
    long kb = 0;
    unsigned colours = 0;
    sscanf(line, "%ld %u", &kb, &colours);
    char out[100];
    // For example, 51200 kB prints as "50.0 MB peak".
    snprintf(out, sizeof out, "%.1f MB peak, %u colours", kb / 1024.0, colours);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    // This check comes first, so a --peak child neither writes photos nor runs the benchmarks.
    if (argc == 3 && strcmp(argv[1], "--peak") == 0) return peak(argv[2]);
    // The photos are written before benchmarking starts, so writing is never timed.
    if (!exists(jpeg12())) write_photo_jpeg(jpeg12(), kWidth, kHeight);
    if (!exists(png12())) write_photo_png(png12(), kWidth, kHeight);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.ms;
    // A line is printed only when both benchmarks ran, so a filter that skips one simply drops its
    // ratios. For example, 130 ms over 100 ms prints 1.30.
    auto ratio = [&](const char* what, const char* a, const char* b, const char* target) {
        // The target text is only a label; nothing compares the ratio against it.
        if (t.count(a) && t.count(b)) printf("  %-52s %5.2f   (%s)\n", what, t[a] / t[b], target);
    };
    printf("\nRatios (12 megapixels):\n");
    ratio("JPEG into the set / libjpeg-turbo decode (RGB)", "BM_JpegIntoSet", "BM_JpegLibjpegRGB", "target <= 1.3");
    ratio("JPEG into the set / libjpeg-turbo decode (RGBA)", "BM_JpegIntoSet", "BM_JpegLibjpegRGBA", "");
    ratio("JPEG read_image alone / libjpeg-turbo decode (RGB)", "BM_JpegReadImage", "BM_JpegLibjpegRGB", "");
    ratio("adding to the set / libjpeg-turbo decode (RGB)", "BM_SetAddRows", "BM_JpegLibjpegRGB", "target < 0.20");
    ratio("JPEG into the tally / into the set", "BM_JpegIntoTally", "BM_JpegIntoSet", "target <= 1.3");
    ratio("counting into the tally / adding to the set", "BM_TallyAddRows", "BM_SetAddRows", "");
    ratio("PNG into the set / libpng decode", "BM_PngIntoSet", "BM_PngLibpng", "");
    ratio("PNG read_image alone / libpng decode", "BM_PngReadImage", "BM_PngLibpng", "");
    ratio("adding to the set / libpng decode", "BM_SetAddRows", "BM_PngLibpng", "");

    // The 10000 x 10000 photo is made only after the timed benchmarks, and only for the peak
    // measurement.
    std::string big = photo_path(kBigSide, kBigSide, "jpg");
    if (!exists(big)) write_photo_jpeg(big, kBigSide, kBigSide);
    printf("\nPeak memory of a process reading into the set (ru_maxrss):\n");
    // The "nothing read" line is the baseline to compare the other peaks against.
    printf("  %-30s %s\n", "nothing read", run_peak("-").c_str());
    printf("  %-30s %s\n", "12 MP JPEG", run_peak(jpeg12()).c_str());
    printf("  %-30s %s\n", "12 MP PNG", run_peak(png12()).c_str());
    printf("  %-30s %s\n", "100 MP JPEG", run_peak(big).c_str());
    return 0;
}
