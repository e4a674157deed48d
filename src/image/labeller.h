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
    uint8_t label(uint32_t rgb)
    {
        rgb &= 0xffffff;
        uint8_t known = known_[rgb];
        return known ? uint8_t(known - 1) : learn(rgb);
    }
    // The labels of 'width' RGBA pixels.
    void row(const uint8_t* rgba, int width, uint8_t* labels);

private:
    uint8_t learn(uint32_t rgb);

    const ColourClasses& classes_;
    // Per colour: 0 not yet tested, otherwise its label + 1 (2^24 bytes,
    // whose pages the system maps only as colours come).
    uint8_t* known_;
};
