// The set of distinct 24-bit colours of a picture: 2^24 bits (2 MiB) whatever
// the picture's size, with a count of the pixels that went into it.
#pragma once

#include <cstdint>
#include <vector>

class ColourSet {
public:
    static constexpr uint32_t kColours = uint32_t(1) << 24;

    ColourSet();
    // No colours, pixel counts zero.
    void clear();

    // One colour, 0xRRGGBB.
    void insert(uint32_t rgb);
    void erase(uint32_t rgb);
    bool test(uint32_t rgb) const
    {
        rgb &= kColours - 1;
        return words_[rgb >> 6] >> (rgb & 63) & 1;
    }
    // Number of distinct colours.
    uint32_t count() const;
    // How many times the set has been cleared (or made anew by select()):
    // one who filled it can tell whether it still holds what was put in.
    uint64_t clears() const { return clears_; }

    // Adds the colours of 'width' RGBA pixels. A pixel with alpha 0 is not a
    // colour of the picture and is skipped; any other alpha adds its RGB as is.
    void add_row(const uint8_t* rgba, int width);
    // The same, also counting the added pixels whose colour is in 'inside'.
    void add_row(const uint8_t* rgba, int width, const ColourSet& inside);

    // For a set filled colour by colour (insert), from counts kept elsewhere:
    // the pixels of its picture and those of them inside a range.
    void set_pixels(uint64_t pixels, uint64_t inside)
    {
        pixels_ = pixels;
        pixels_inside_ = inside;
    }

    // Pixels added (alpha not 0), and those of them found in 'inside'.
    uint64_t pixels() const { return pixels_; }
    uint64_t pixels_inside() const { return pixels_inside_; }

    // Calls f(rgb) for every colour in the set, in increasing 0xRRGGBB order.
    template <class F>
    void for_each(F f) const
    {
        for (uint32_t w = 0; w < words_.size(); w++)
            for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
                f(w << 6 | uint32_t(__builtin_ctzll(bits)));
    }

    // Makes this set the colours of 'from' for which keep(rgb) holds, asking
    // keep() of each of them once, in increasing order, as for_each() does;
    // pixel counts zero. One pass over both sets, and nothing cleared first.
    template <class F>
    void select(const ColourSet& from, F keep)
    {
        pixels_ = pixels_inside_ = 0;
        clears_++;
        for (uint32_t w = 0; w < words_.size(); w++) {
            uint64_t kept = 0;
            for (uint64_t bits = from.words_[w]; bits != 0; bits &= bits - 1) {
                uint32_t b = uint32_t(__builtin_ctzll(bits));
                if (keep(w << 6 | b)) kept |= uint64_t(1) << b;
            }
            words_[w] = kept;
        }
    }

private:
    std::vector<uint64_t> words_;
    uint64_t pixels_ = 0, pixels_inside_ = 0;
    uint64_t clears_ = 0;
};
