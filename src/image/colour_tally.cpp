#include "image/colour_tally.h"

#include <algorithm>
#include <cstring>

#include "colour/colour_text.h"
#include "image/colour_set.h"

// The counts are kept in cubes of 4 x 4 x 4 colours, one cache line of 64
// one-byte counts, the cubes in R, G, B order: the neighbouring pixels of a
// photo have near colours, and so mostly touch a line already in the cache.
// In plain 0xRRGGBB order a step of one in red is 64 KiB away; counting took
// about 1.6 times as long. A count that wraps past 255 leaves its colour in
// wrapped_, once per 256 pixels of it.

namespace {

constexpr uint32_t kColours = uint32_t(1) << 24;

// Index parts of each channel's level: index = red[R] | green[G] | blue[B].
struct Parts {
    uint32_t red[256], green[256], blue[256];
    Parts()
    {
        for (uint32_t c = 0; c < 256; c++) {
            red[c] = (c >> 2) << 18 | (c & 3) << 4;
            green[c] = (c >> 2) << 12 | (c & 3) << 2;
            blue[c] = (c >> 2) << 6 | (c & 3);
        }
    }
};
const Parts parts;

inline uint32_t index_of(uint32_t rgb)
{
    return parts.red[rgb >> 16] | parts.green[rgb >> 8 & 255] | parts.blue[rgb & 255];
}

inline uint32_t rgb_of(uint32_t i)
{
    uint32_t r = (i >> 18) << 2 | (i >> 4 & 3), g = (i >> 12 & 63) << 2 | (i >> 2 & 3),
             b = (i >> 6 & 63) << 2 | (i & 3);
    return r << 16 | g << 8 | b;
}

// Sorts colour << 32 | count by colour, a byte of the colour a pass.
void sort_by_colour(std::vector<uint64_t>* v)
{
    std::vector<uint64_t> other(v->size());
    for (int shift = 32; shift < 56; shift += 8) {
        size_t at[257] = {};
        for (uint64_t x : *v) at[(x >> shift & 255) + 1]++;
        for (int b = 0; b < 256; b++) at[b + 1] += at[b];
        for (uint64_t x : *v) other[at[x >> shift & 255]++] = x;
        v->swap(other);
    }
}

}  // namespace

void ColourTally::clear()
{
    // Once gathered, only the listed colours have counts, so clearing costs
    // them, not the 2^24 counts.
    if (gathered_)
        for (uint32_t c : rgb_) counts_[index_of(c)] = 0;
    else
        std::fill(counts_.begin(), counts_.end(), 0);
    gathered_ = true;
    wrapped_.clear();
    rgb_.clear();
    count_.clear();
    pixels_ = 0;
}

// A transparent pixel adds 0 to the count of its colour, so the loop's one
// branch is on a count wrapping.
void ColourTally::add_row(const uint8_t* rgba, int width)
{
    if (counts_.empty()) counts_.assign(kColours, 0);
    gathered_ = false;
    uint8_t* counts = counts_.data();
    uint64_t n = 0;
    for (int x = 0; x < width; x++, rgba += 4) {
        uint32_t opaque = rgba[3] != 0;
        uint32_t i = parts.red[rgba[0]] | parts.green[rgba[1]] | parts.blue[rgba[2]];
        uint8_t c = uint8_t(counts[i] + opaque);
        counts[i] = c;
        n += opaque;
        if (__builtin_expect(c == 0, 0) && opaque) wrapped_.push_back(i);
    }
    pixels_ += n;
}

void ColourTally::finish()
{
    if (gathered_) return;
    gathered_ = true;
    rgb_.clear();
    count_.clear();
    std::sort(wrapped_.begin(), wrapped_.end());
    // Eight counts a word: most words of a picture's counts are zero.
    std::vector<uint64_t> found;
    const uint8_t* counts = counts_.data();
    size_t w = 0;
    for (uint32_t at = 0; at < kColours; at += 8) {
        uint64_t word;
        memcpy(&word, counts + at, 8);
        if (word == 0 && (w == wrapped_.size() || wrapped_[w] >= at + 8)) continue;
        for (uint32_t i = at; i < at + 8; i++) {
            uint64_t n = counts[i];
            for (; w < wrapped_.size() && wrapped_[w] == i; w++) n += 256;
            if (n != 0) found.push_back(uint64_t(rgb_of(i)) << 32 | n);
        }
    }
    sort_by_colour(&found);
    rgb_.resize(found.size());
    count_.resize(found.size());
    for (size_t k = 0; k < found.size(); k++) {
        rgb_[k] = uint32_t(found[k] >> 32);
        count_[k] = uint32_t(found[k]);
    }
    rgb_.shrink_to_fit();
    count_.shrink_to_fit();
}

uint64_t ColourTally::pixels_in(const HsvRange& r, ColourSet* inside) const
{
    if (inside) inside->clear();
    uint64_t n = 0;
    for (size_t k = 0; k < rgb_.size(); k++) {
        uint32_t c = rgb_[k];
        double h, s, v;
        rgb_to_hsv(int(c >> 16), int(c >> 8 & 255), int(c & 255), &h, &s, &v);
        if (!in_range(r, h, s, v)) continue;
        n += count_[k];
        if (inside) inside->insert(c);
    }
    return n;
}
