// A picture's distinct colours with the number of pixels of each, gathered
// while it is read: the histogram a range is counted on (range_count.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class ColourTally {
public:
    // No colours, no pixels.
    void clear();
    // Counts 'width' RGBA pixels; fully transparent ones (alpha 0) are not
    // colours of the picture and are skipped, as ColourSet does.
    void add_row(const uint8_t* rgba, int width);
    // Called once after the last row: gathers the counts into the arrays below.
    void finish();

    // After finish(): the distinct colours 0xRRGGBB in increasing order, the
    // pixel count of each, and the pixels counted in all.
    size_t size() const { return rgb_.size(); }
    const uint32_t* rgb() const { return rgb_.data(); }
    const uint32_t* count() const { return count_.data(); }
    uint64_t pixels() const { return pixels_; }

    // Changes whenever the counts do (clear(), and finish() after new rows),
    // so that one who keeps something worked out from them can tell it is stale.
    uint64_t generation() const { return generation_; }

private:
    struct Free {
        void operator()(uint8_t* p) const { free(p); }
    };
    std::unique_ptr<uint8_t[], Free> counts_;  // while reading: 2^24 one-byte counts (16 MiB), made on first use
    std::vector<uint64_t> cubes_;              // a bit per cube of 64 counts that has any
    std::vector<uint32_t> wrapped_;    // the counts that wrapped past 255, once each time
    std::vector<uint32_t> rgb_, count_;
    uint64_t pixels_ = 0;
    bool gathered_ = true;  // rgb_ lists every colour counted
    uint64_t generation_ = 0;
};
