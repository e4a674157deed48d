/*
 * Allocates known_ zeroed and fills the channel index tables; row() labels transparent pixels 0
 * and the rest through label(), which calls learn() only for a colour whose byte is still 0.
 */
#include "image/labeller.h"

#include <cstdlib>

Labeller::Labeller(const ColourClasses& classes) : classes_(classes)
{
    known_ = static_cast<uint8_t*>(calloc(size_t(1) << 24, 1));
    if (!known_) abort();  // out of memory ends the program, as any other allocation here does
    for (uint32_t c = 0; c < 256; c++) {
        // R = 5 gives 1 << 18 | 1 << 4.
        red_[c] = (c >> 2) << 18 | (c & 3) << 4;
        green_[c] = (c >> 2) << 12 | (c & 3) << 2;
        blue_[c] = (c >> 2) << 6 | (c & 3);
    }
}

Labeller::~Labeller()
{
    free(known_);
}

uint8_t Labeller::learn(uint32_t i, uint32_t rgb)
{
    uint8_t label = uint8_t(class_of(classes_, rgb));
    known_[i] = uint8_t(label + 1);
    return label;
}

void Labeller::row(const uint8_t* rgba, int width, uint8_t* labels)
{
    for (int x = 0; x < width; x++, rgba += 4)
        labels[x] = rgba[3] == 0 ? 0 : label(rgba[0], rgba[1], rgba[2]);
}
