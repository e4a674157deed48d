// A set of labelled pictures read for hsv-range: each picture with its
// labels, read on every core, and the figures written as text and JSON.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "colour/pick_figures.h"
#include "colour/range.h"
#include "image/image_file.h"
#include "range/options.h"

// A picture's labels, a byte a pixel. From a mask (read_mask()): 0 none,
// kPickObject or kPickBackground. From class labels (read_class_labels()):
// 0 the background, k the k-th class, kUnlabelledLevel none.
struct Labels {
    int width = 0, height = 0;
    std::vector<uint8_t> kind;
};

bool read_mask(const std::string& path, Labels* l, std::string* error);
// Labels of 'classes' classes: an index above that, other than
// kUnlabelledLevel, is refused with the pixel it is at.
bool read_class_labels(const std::string& path, int classes, Labels* l, std::string* error);

// Reads a labelled picture (its labels first, by read_mask() or, given
// classes, read_class_labels()), calling row(rgba, kinds, width) for each
// row with the labels of its pixels. A picture of another size than its
// labels is refused.
bool read_labelled_rows(const Labelled& item, Labels* labels, int classes, std::string* error,
                        const std::function<void(const uint8_t*, const uint8_t*, int)>& row);

// Runs job(i, scratch, error) for the items 0..n-1 on every core, each core
// taking the next item as it finishes one, so that no more pictures are in
// memory than there are cores, then done(scratch) on each core. Returns the
// first item's error in the list's order, if any; items after a failed one
// are skipped.
template <typename Scratch, typename Job, typename Done>
bool each_item(size_t n, std::string* error, Job job, Done done)
{
    std::atomic<size_t> next{0}, first_bad{n};
    std::vector<std::string> errors(n);
    auto work = [&] {
        std::unique_ptr<Scratch> scratch(new Scratch);
        for (size_t i; (i = next++) < n;) {
            if (i > first_bad) continue;
            if (job(i, scratch.get(), &errors[i])) continue;
            for (size_t bad = first_bad; i < bad && !first_bad.compare_exchange_weak(bad, i);) {
            }
        }
        done(scratch.get());
    };
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < std::min(cores, n); t++) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (first_bad == n) return true;
    *error = errors[first_bad];
    return false;
}


// The figures summed over the pictures.
PickFigures total(const std::vector<PickFigures>& figures);

// A JSON string: quotes, backslashes and control characters escaped, and
// bytes that are not UTF-8 replaced by U+FFFD, so that any file name makes
// valid JSON.
std::string json_string(const std::string& s);
// part / whole in percent with one decimal ("0.0" for no whole).
std::string percent(uint64_t part, uint64_t whole);
// {"precision": P, "recall": R, "object_in": ...}
std::string json_figures(const PickFigures& f);
// The range as OpenCV's bounds: [[H1, S1, V1, H2, S2, V2], ...].
std::string json_bounds(const HsvRange& r);
