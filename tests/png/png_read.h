// Reads a PNG file for the tests' comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngData {
    int w = 0, h = 0;
    bool alpha = false;         // the file has an alpha channel
    std::vector<uint8_t> rgba;  // always 4 bytes a pixel, row-major
};

// False, with *why, if the file is missing or not a valid PNG.
bool read_png(const std::string& path, PngData* out, std::string* why);
