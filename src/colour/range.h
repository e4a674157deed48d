// A range of colours as colour thresholds are written: a hue band in degrees
// (it may wrap through 0, as 340-20) and bands of saturation and value in
// percent, "H1-H2,S1-S2,V1-V2".
#pragma once

#include <string>

struct HsvRange {
    double h1, h2, s1, s2, v1, v2;  // degrees 0..360, percent 0..100
};

// Reads "H1-H2,S1-S2,V1-V2" (decimals allowed, spaces ignored). On failure
// returns false with a one-line message.
bool parse_range(const std::string& text, HsvRange* r, std::string* error);

// Whether hue h (degrees), saturation s and value v (0..1) lie in the range,
// ends included. With h1 > h2 the hue band wraps through 0.
bool in_range(const HsvRange& r, double h, double s, double v);

// A level of a colour outside the range as the cloud and the pictures show
// it: a quarter of the way from the background's grey.
inline int cloud_dim(int level)
{
    return 80 + (level - 80) / 4;
}
