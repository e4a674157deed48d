// A range fitted to picked colours, and a range written back as --range text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/range.h"

// How far a fitted range reaches beyond its colours, in the range's units:
// hue in degrees, saturation and value in percent, or in the opencv units'
// whole steps.
struct HsvTolerance {
    double h, s, v;
};

// Reads "H,S,V" (spaces ignored; in degrees decimals allowed, H 0..360, S
// and V 0..100; in the opencv units whole steps up to the units' tops). On
// failure returns false with a one-line message.
bool parse_tolerance(const std::string& text, Units units, HsvTolerance* t, std::string* error);
inline bool parse_tolerance(const std::string& text, HsvTolerance* t, std::string* error)
{
    return parse_tolerance(text, Units::kDegrees, t, error);
}

// 5 degrees and 5 percent, in the units' whole steps rounded up where they
// count in steps: 3,13,13 in opencv and 4,13,13 in opencv-full.
HsvTolerance default_tolerance(Units units);

// The smallest range holding the n >= 1 colours 0xRRGGBB (hue: the shortest
// arc over their hues, through red where that is shorter; greys have hue 0),
// widened by tol and kept within 0..360 and 0..100; a hue band that reaches
// 360 degrees or more becomes 0-360.
HsvRange fit_range(const uint32_t* rgb, size_t n, const HsvTolerance& tol);
// The same in the units: in the opencv units over the colours' 8-bit
// numbers, the hue's arc on the circle of 180 or 256 steps, widened by whole
// steps.
HsvRange fit_range(const uint32_t* rgb, size_t n, const HsvTolerance& tol, Units units);
