// The label of each pixel of a picture against colour classes: the first
// class whose range holds its colour (1-based), 0 for none and for a fully
// transparent pixel, as a mask leaves such a pixel out. Each colour is
// tested once, the first time it comes, and remembered.
#pragma once

#include <cstdint>
#include <memory>

#include "colour/classes.h"

class Labeller {
public:
    explicit Labeller(const ColourClasses& classes);
    ~Labeller();
    Labeller(const Labeller&) = delete;
    Labeller& operator=(const Labeller&) = delete;

    // The label of the colour 0xRRGGBB.
    uint8_t label(uint32_t rgb) { return label(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255); }
    uint8_t label(uint8_t r, uint8_t g, uint8_t b)
    {
        uint32_t i = red_[r] | green_[g] | blue_[b];
        uint8_t known = known_[i];
        return known ? uint8_t(known - 1) : learn(i, uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    }
    // The labels of 'width' RGBA pixels.
    void row(const uint8_t* rgba, int width, uint8_t* labels);

private:
    uint8_t learn(uint32_t i, uint32_t rgb);

    const ColourClasses& classes_;
    // Per colour: 0 not yet tested, otherwise its label + 1 (2^24 bytes,
    // whose pages the system maps only as colours come), in cubes of 4 x 4 x
    // 4 colours a cache line, as the tallies keep their counts: the
    // neighbouring pixels of a photo have near colours.
    uint8_t* known_;
    uint32_t red_[256], green_[256], blue_[256];  // a colour's index: red_[R] | green_[G] | blue_[B]
};
