// hsv-range --train over sets of 8 and 16 pictures of 12 megapixels (JPEGs,
// each with a PNG mask), as whole processes: wall time against the sum of
// `hsv-range RANGE PICTURE` on each picture alone, and peak memory.
//
// Usage: train-bench [PICTURES...] (default 8 16). The pictures and masks
// are made once in /tmp and kept.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "child_times.h"
#include "image/test_images.h"

namespace {

const int kWidth = 4000, kHeight = 3000;

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Picture i of the set: a photo of its own seed, its red a little stronger
// each time; its mask, as cv2.imwrite writes one, 8-bit grey: an ellipse of
// object (255) on background (0).
void make(int i, std::string* picture, std::string* mask)
{
    *picture = "/tmp/hsv-train-bench-" + std::to_string(i) + ".jpg";
    *mask = "/tmp/hsv-train-bench-" + std::to_string(i) + "-mask.png";
    if (!exists(*picture)) {
        JpegPicture p;
        p.width = kWidth;
        p.height = kHeight;
        p.subsample = false;
        p.samples = photo(kWidth, kHeight, 100 + i);
        for (size_t k = 0; k < p.samples.size(); k += 3) p.samples[k] = uint8_t(p.samples[k] * (0.8 + 0.02 * i));
        write_file(*picture + ".tmp", encode_jpeg(p));
        rename((*picture + ".tmp").c_str(), picture->c_str());
    }
    if (!exists(*mask)) {
        PngPicture m;
        m.width = kWidth;
        m.height = kHeight;
        m.colour_type = PNG_COLOR_TYPE_GRAY;
        m.samples.reserve(size_t(kWidth) * kHeight);
        double cx = 1500 + 100 * i, cy = 1400, rx = 900, ry = 700;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) m.samples.push_back(std::hypot((x - cx) / rx, (y - cy) / ry) < 1 ? 255 : 0);
        write_file(*mask + ".tmp", encode_png(m));
        rename((*mask + ".tmp").c_str(), mask->c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {8, 16};
    int most = 0;
    for (int n : sizes) most = std::max(most, n);
    std::vector<std::string> pictures(most), masks(most);
    fprintf(stderr, "making %d pictures of %d x %d and their masks in /tmp (once) ...\n", most, kWidth, kHeight);
    for (int i = 0; i < most; i++) make(i, &pictures[i], &masks[i]);

    printf("%-9s %11s %11s %6s %11s %11s %6s %8s %8s\n", "pictures", "alone wall", "--train", "ratio", "alone CPU",
           "--train", "ratio", "peak MB", "alone");
    for (int n : sizes) {
        // Taking turns, three rounds, the best of each: the machine's slow
        // spells then fall on neither.
        double alone = 1e300, train = 1e300, alone_cpu = 1e300, train_cpu = 1e300;
        long peak = 0, alone_peak = 0;
        for (int round = 0; round < 3; round++) {
            double sum = 0, sum_cpu = 0;
            for (int i = 0; i < n; i++) {
                Times t = run({HSV_RANGE_BIN, "340-20,50-100,25-100", pictures[i]});
                sum += t.wall;
                sum_cpu += t.cpu;
                alone_peak = std::max(alone_peak, t.peak_kb);
            }
            alone = std::min(alone, sum);
            alone_cpu = std::min(alone_cpu, sum_cpu);
            std::vector<std::string> args = {HSV_RANGE_BIN, "--train"};
            for (int i = 0; i < n; i++) args.push_back(pictures[i] + ":" + masks[i]);
            Times t = run(args);
            train = std::min(train, t.wall);
            train_cpu = std::min(train_cpu, t.cpu);
            peak = std::max(peak, t.peak_kb);
        }
        printf("%-9d %8.0f ms %8.0f ms %6.2f %8.0f ms %8.0f ms %6.2f %8.0f %8.0f\n", n, alone, train, train / alone,
               alone_cpu, train_cpu, train_cpu / alone_cpu, peak / 1024.0, alone_peak / 1024.0);
    }
    printf("(target: wall ratio <= 1.0 with both cores free, peak under 300 MB)\n");
    return 0;
}
