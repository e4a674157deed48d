// Reading a PNG or JPEG picture, row by row, as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ImageInfo {
    int width = 0, height = 0;
    std::string format;  // "PNG" or "JPEG"
};

// The largest picture read: 2^30 pixels. A header claiming more is refused
// before anything is allocated for it.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 30;

// Why a picture of width x height pixels is refused for its size.
inline std::string too_many_pixels(uint64_t width, uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is more than the limit of 2^30 pixels";
}

// Called once per row, top to bottom: 'width' pixels of R, G, B, A bytes,
// valid only during the call.
using ImageRow = std::function<void(const uint8_t* rgba, int width)>;

// Reads the PNG or JPEG at 'path' ("-" is standard input), whichever its first
// bytes say it is, whatever its name. *info (may be null) is filled before
// the first row. 16-bit samples are rounded to 8 bits as round(v / 257);
// pictures without alpha get 255. On failure returns false with one line
// "<file>: <reason>" in *error; rows delivered before the failure were part
// of a picture that turned out bad, and the caller throws them away.
bool read_image(const std::string& path, const ImageRow& row, ImageInfo* info, std::string* error);

// The level a label picture gives a fully transparent pixel: unlabelled.
constexpr uint8_t kUnlabelledLevel = 255;

// Reads a picture of labels, a byte a pixel: a palette PNG's indices or an
// 8-bit (or fewer) grey PNG's levels, fully transparent pixels (by the
// palette's or the picture's alpha) kUnlabelledLevel. row() gets 'width'
// labels. Any other PNG, or a JPEG, is refused with a line saying so.
bool read_labels(const std::string& path, const ImageRow& row, ImageInfo* info, std::string* error);
