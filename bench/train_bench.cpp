// hsv-range --train over sets of 8 and 16 pictures of 12 megapixels (JPEGs,
// each with a PNG mask), as whole processes: wall time against the sum of
// `hsv-range RANGE PICTURE` on each picture alone, and peak memory.
//
// With --classes, four colour classes instead: --train --classes over the
// set (labels of four ellipses, 8-bit grey as cv2.imwrite writes them)
// against the same sum, and the label map of one picture (--classes-file
// --labels-out) against `hsv-range RANGE PICTURE` on it.
//
// Usage: train-bench [--classes] [PICTURES...] (default 8 16). The pictures,
// masks and labels are made once in /tmp and kept.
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

// Picture i's labels of four classes: four ellipses, labelled 1 to 4, on
// the background (0).
std::string make_labels(int i)
{
    std::string path = "/tmp/hsv-train-bench-" + std::to_string(i) + "-labels.png";
    if (exists(path)) return path;
    PngPicture m;
    m.width = kWidth;
    m.height = kHeight;
    m.colour_type = PNG_COLOR_TYPE_GRAY;
    m.samples.reserve(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            uint8_t label = 0;
            for (int k = 0; k < 4; k++)
                if (std::hypot((x - 600 - 900 * k - 40 * i) / 400.0, (y - 700 - 500 * (k % 2)) / 500.0) < 1)
                    label = uint8_t(k + 1);
            m.samples.push_back(label);
        }
    write_file(path + ".tmp", encode_png(m));
    rename((path + ".tmp").c_str(), path.c_str());
    return path;
}

const char kClassesFile[] = "/tmp/hsv-train-bench.classes";

void write_classes_file()
{
    FILE* f = fopen(kClassesFile, "w");
    fputs("units opencv\nred 170-8,80-255,60-255\norange 5-22,60-255,60-255\ngreen 35-85,40-255,30-255\n"
          "blue 95-130,70-255,40-255\n",
          f);
    fclose(f);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    bool classes = argc > 1 && std::string(argv[1]) == "--classes";
    for (int i = classes ? 2 : 1; i < argc; i++) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {8, 16};
    int most = 0;
    for (int n : sizes) most = std::max(most, n);
    std::vector<std::string> pictures(most), masks(most);
    fprintf(stderr, "making %d pictures of %d x %d and their masks in /tmp (once) ...\n", most, kWidth, kHeight);
    for (int i = 0; i < most; i++) make(i, &pictures[i], &masks[i]);
    if (classes) {
        for (int i = 0; i < most; i++) masks[i] = make_labels(i);
        write_classes_file();
        // The label map of one picture against one range's share of it.
        double share = 1e300, map = 1e300, lines = 1e300;
        long map_peak = 0;
        for (int round = 0; round < 3; round++) {
            share = std::min(share, run({HSV_RANGE_BIN, "--units", "opencv", "170-8,80-255,60-255", pictures[0]}).wall);
            Times t = run({HSV_RANGE_BIN, "--classes-file", kClassesFile, pictures[0], "--labels-out",
                           "/tmp/hsv-train-bench-map.png"});
            map = std::min(map, t.wall);
            map_peak = std::max(map_peak, t.peak_kb);
            lines = std::min(lines, run({HSV_RANGE_BIN, "--classes-file", kClassesFile, pictures[0]}).wall);
        }
        printf("one picture, 4 classes: one range's share %.0f ms; --classes-file %.0f ms (%.2f); with --labels-out "
               "%.0f ms (%.2f, peak %.0f MB)\n",
               share, lines, lines / share, map, map / share, map_peak / 1024.0);
        fflush(stdout);  // before the next child is forked
    }

    printf("%-9s %11s %11s %6s %11s %11s %6s %8s %8s\n", "pictures", "alone wall", "--train", "ratio", "alone CPU",
           "--train", "ratio", "peak MB", "alone");
    fflush(stdout);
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
            if (classes) args.insert(args.end(), {"--classes", "a,b,c,d"});
            Times t = run(args);
            train = std::min(train, t.wall);
            train_cpu = std::min(train_cpu, t.cpu);
            peak = std::max(peak, t.peak_kb);
        }
        printf("%-9d %8.0f ms %8.0f ms %6.2f %8.0f ms %8.0f ms %6.2f %8.0f %8.0f\n", n, alone, train, train / alone,
               alone_cpu, train_cpu, train_cpu / alone_cpu, peak / 1024.0, alone_peak / 1024.0);
        fflush(stdout);
    }
    printf("(target: wall ratio <= 1.0 with both cores free, peak under 300 MB)\n");
    return 0;
}
