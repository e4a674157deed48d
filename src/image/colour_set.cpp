#include "image/colour_set.h"

namespace {

// One loop for both kinds of row: a pixel sets its colour's bit and counts
// without a branch on its alpha.
template <bool kInside>
void add(const uint8_t* p, int width, uint64_t* words, const uint64_t* inside, uint64_t* pixels,
         uint64_t* pixels_inside)
{
    uint64_t n = 0, in = 0;
    for (int x = 0; x < width; x++, p += 4) {
        uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        uint64_t seen = p[3] != 0;
        words[rgb >> 6] |= seen << (rgb & 63);
        n += seen;
        if (kInside) in += seen & inside[rgb >> 6] >> (rgb & 63);
    }
    *pixels += n;
    if (kInside) *pixels_inside += in;
}

}  // namespace

ColourSet::ColourSet() : words_(kColours / 64) {}

void ColourSet::clear()
{
    words_.assign(words_.size(), 0);
    pixels_ = pixels_inside_ = 0;
}

void ColourSet::insert(uint32_t rgb)
{
    rgb &= kColours - 1;
    words_[rgb >> 6] |= uint64_t(1) << (rgb & 63);
}

uint32_t ColourSet::count() const
{
    uint32_t n = 0;
    for (uint64_t w : words_) n += uint32_t(__builtin_popcountll(w));
    return n;
}

void ColourSet::add_row(const uint8_t* rgba, int width)
{
    add<false>(rgba, width, words_.data(), nullptr, &pixels_, nullptr);
}

void ColourSet::add_row(const uint8_t* rgba, int width, const ColourSet& inside)
{
    add<true>(rgba, width, words_.data(), inside.words_.data(), &pixels_, &pixels_inside_);
}
