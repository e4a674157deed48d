/*
 * Holds one bit per 24-bit colour, in word rgb >> 6 at bit rgb & 63; insert, erase and add_row set
 * or clear bits, and count sums their popcounts. clear() zeroes the bits and both pixel counts and
 * bumps clears_.
 */
#include "image/colour_set.h"

#include <cstring>

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pixel is read as one little-endian word");

// One loop for both kinds of row. A pixel is one 32-bit load, A << 24 | B << 16
// | G << 8 | R; it sets its colour's bit and counts without a branch on its
// alpha.
template <bool kInside>
void add(const uint8_t* p, int width, uint64_t* words, const uint64_t* inside, uint64_t* pixels,
         uint64_t* pixels_inside)
{
    uint64_t n = 0, in = 0;
    for (int x = 0; x < width; x++, p += 4) {
        uint32_t v;
        memcpy(&v, p, 4);
        // Bytes 12 34 56 ff load as 0xff563412; reversed and shifted right by 8, that is 0x123456.
        uint32_t rgb = __builtin_bswap32(v) >> 8;
        // Alpha is the top byte, so seen is 1 exactly when alpha is not 0, and a seen of 0 ORs in
        // no bit.
        uint64_t seen = v > 0xffffff;
        words[rgb >> 6] |= seen << (rgb & 63);
        n += seen;
        // Only bit 0 of the shifted inside word survives the & with seen.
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
    clears_++;
}

void ColourSet::insert(uint32_t rgb)
{
    rgb &= kColours - 1;
    words_[rgb >> 6] |= uint64_t(1) << (rgb & 63);
}

void ColourSet::erase(uint32_t rgb)
{
    rgb &= kColours - 1;
    words_[rgb >> 6] &= ~(uint64_t(1) << (rgb & 63));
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
