// The CSS colour names and their sRGB levels, sorted by name.
#pragma once

struct ColourName {
    const char* name;
    unsigned char r, g, b;
};

constexpr int colour_name_count = 148;
extern const ColourName colour_names[colour_name_count];
