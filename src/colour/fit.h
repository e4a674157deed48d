// A range fitted to picked colours, and a range written back as --range text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/range.h"

// How far a fitted range reaches beyond its colours: hue in degrees,
// saturation and value in percent.
struct HsvTolerance {
    double h, s, v;
};

// Reads "H,S,V" (decimals allowed, spaces ignored; H 0..360, S and V 0..100).
// On failure returns false with a one-line message.
bool parse_tolerance(const std::string& text, HsvTolerance* t, std::string* error);

// The smallest range holding the n >= 1 colours 0xRRGGBB (hue: the shortest
// arc over their hues, through red where that is shorter; greys have hue 0),
// widened by tol and kept within 0..360 and 0..100; a hue band that reaches
// 360 degrees or more becomes 0-360.
HsvRange fit_range(const uint32_t* rgb, size_t n, const HsvTolerance& tol);

// The range as --range text, rounded outward: parse_range() of it gives a
// range that holds every colour r holds.
std::string range_text(const HsvRange& r);
