// How many of a picture's pixels lie in a range, asked again and again as a
// slider moves the range's ends: the tally's colours are tested, not the
// pixels. The one who asks owns the count, beside the tally it counts on;
// what makes the next range cheap is kept here, and dropped by itself when
// the tally holds another picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/range.h"
#include "image/colour_tally.h"

class ColourSet;

class RangeCount {
public:
    explicit RangeCount(const ColourTally& tally) : tally_(tally) {}

    // The pixels whose colour lies in r. When inside is not null it is
    // cleared and gets exactly the tallied colours in r. With the values
    // kept, a range one end away from the last one given with the same
    // 'inside' (not cleared since) costs the colours between the end's two
    // places, as a slider's step finds them: only they are tested again and
    // only they change in 'inside'.
    uint64_t pixels_in(const HsvRange& r, ColourSet* inside);
    // After pixels_in() with an 'inside': true with the colours it changed
    // there (as indices into the tally's rgb()) where it stepped from the
    // range before, false where it filled 'inside' anew. *serial counts those
    // calls, so that one who follows each of them can tell none was missed.
    bool last_changes(const std::vector<uint32_t>** colours, uint64_t* serial) const;
    // For many ranges over the same colours: keeps each colour's hue and its
    // largest and smallest level (10 bytes a colour), so that a range costs
    // a test per colour and not a conversion.
    void keep_values();
    // Sorts the kept colours along each axis for steps in units u now (as
    // the first step along each would), where their values are kept.
    void prepare_steps(Units u);
    // Lets go of everything kept, memory included.
    void forget();

private:
    const ColourTally& tally_;
    uint64_t generation_ = ~uint64_t(0);  // the tally's, when what is kept was worked out
    // What a range is tested on, kept by keep_values(): each colour's hue, and
    // its largest level << 8 | smallest, which alone give S and V.
    std::vector<double> hue_;
    std::vector<uint16_t> levels_;
    bool values_kept_ = false;
    std::vector<uint8_t> sv_in_;  // for the range at hand: 1 where those levels are in its S and V
    // In the opencv units, each colour's 8-bit hue for hue8_steps_ steps (0: none kept).
    std::vector<uint8_t> hue8_;
    int hue8_steps_ = 0;
    // The last range counted into an 'inside', to step from.
    HsvRange last_{};
    const ColourSet* last_inside_ = nullptr;
    uint64_t last_clears_ = 0, last_pixels_ = 0;
    bool last_valid_ = false, stepped_ = false;
    uint64_t serial_ = 0;
    std::vector<uint32_t> changed_;  // by the last step
    // Per axis (hue, saturation, value), made at the first step along it: the
    // kept colours' indices in buckets of their value in the units, bucket b
    // being order_[a][start_[a][b] .. start_[a][b + 1]).
    std::vector<uint32_t> order_[3], start_[3];
    Units order_units_ = Units::kDegrees;

    void follow_tally();
    void drop(bool memory);
    uint64_t pixels_in8(const HsvRange& r, ColourSet* inside);
    uint64_t pixels_in_kept(const HsvRange& r, ColourSet* inside);
    bool values_ready(Units u) const;
    void make_order(int axis, Units u);
    double value_of(int axis, size_t k, Units u) const;
    bool kept_in(const HsvRange& r, size_t k) const;
    bool step(const HsvRange& r, ColourSet* inside, uint64_t* pixels);
};
