// A picture's distinct colours with the number of pixels of each, gathered
// while it is read, so that a new range costs its distinct colours only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "colour/range.h"

class ColourSet;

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

    // The pixels whose colour lies in r. When inside is not null it is
    // cleared and gets exactly the tallied colours in r. With the values
    // kept, a range one end away from the last one given with the same
    // 'inside' (not cleared since) costs the colours between the end's two
    // places, as a slider's step finds them: only they are tested again and
    // only they change in 'inside'.
    uint64_t pixels_in(const HsvRange& r, ColourSet* inside) const;
    // After pixels_in() with an 'inside': true with the colours it changed
    // there (as indices into rgb()) where it stepped from the range before,
    // false where it filled 'inside' anew. *serial counts those calls, so that one who follows
    // each of them can tell none was missed.
    bool last_changes(const std::vector<uint32_t>** colours, uint64_t* serial) const;
    // Sorts the kept colours along each axis for steps in units u now (as
    // the first step along each would), where their values are kept.
    void prepare_steps(Units u) const;
    // For many ranges over the same colours, as a slider sets them: keeps
    // each colour's hue and its largest and smallest level (10 bytes a
    // colour) until the next picture, so that a range costs a test per
    // colour and not a conversion.
    void keep_values() const;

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
    // What a range is tested on, kept by keep_values(): each colour's hue, and
    // its largest level << 8 | smallest, which alone give S and V.
    mutable std::vector<double> hue_;
    mutable std::vector<uint16_t> levels_;
    mutable bool values_kept_ = false;
    mutable std::vector<uint8_t> sv_in_;  // for the range at hand: 1 where those levels are in its S and V
    // In the opencv units, each colour's 8-bit hue for hue8_steps_ steps (0: none kept).
    mutable std::vector<uint8_t> hue8_;
    mutable int hue8_steps_ = 0;
    uint64_t pixels_in8(const HsvRange& r, ColourSet* inside) const;
    uint64_t pixels_in_kept(const HsvRange& r, ColourSet* inside) const;
    // The last range counted into an 'inside', to step from.
    mutable HsvRange last_{};
    mutable const ColourSet* last_inside_ = nullptr;
    mutable uint64_t last_clears_ = 0, last_pixels_ = 0;
    mutable bool last_valid_ = false, stepped_ = false;
    mutable uint64_t serial_ = 0;
    mutable std::vector<uint32_t> changed_;  // by the last step
    // Per axis (hue, saturation, value), made at the first step along it: the
    // kept colours' indices in buckets of their value in the units, bucket b
    // being order_[a][start_[a][b] .. start_[a][b + 1]).
    mutable std::vector<uint32_t> order_[3], start_[3];
    mutable Units order_units_ = Units::kDegrees;
    bool values_ready(Units u) const;
    void make_order(int axis, Units u) const;
    double value_of(int axis, size_t k, Units u) const;
    bool kept_in(const HsvRange& r, size_t k) const;
    bool step(const HsvRange& r, ColourSet* inside, uint64_t* pixels) const;
};
