// Colours as people write them: #rgb, #rrggbb, rgb(R, G, B) with levels
// 0..255, hsv(H, S%, V%) with H in degrees 0..360 (360 is 0) and S, V in
// percent, or a CSS colour name. Case does not matter, nor spaces around the
// parts (nor inside a name: "light blue" is lightblue).
#pragma once

#include <string>

// A colour's hue in degrees [0, 360), saturation and value in [0, 1], and its
// red, green and blue components in [0, 1] (an 8-bit level l as l / 255).
struct Colour {
    double h, s, v;
    double r, g, b;
};

// The longest text taken as a colour.
constexpr int colour_text_max = 64;

// Reads one colour. On failure returns false with a one-line message that
// names the text and shows the accepted forms.
bool parse_colour(const std::string& text, Colour* c, std::string* error);
