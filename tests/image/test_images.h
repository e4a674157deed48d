// Pictures written for the image tests and benchmark, through libpng and libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
    int width = 0, height = 0;
    int colour_type = 0;  // PNG_COLOR_TYPE_*
    int depth = 8;
    bool interlaced = false;
    // width * height * channels samples at the file's depth; indices for a palette.
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;        // RGB triples
    std::vector<uint8_t> palette_alpha;  // tRNS of a palette
    std::vector<uint16_t> key;           // tRNS of grey (1 sample) or RGB (3 samples)
};

struct JpegPicture {
    int width = 0, height = 0;
    int components = 3;  // 3 RGB, 1 grey, 4 CMYK
    int quality = 90;
    bool progressive = false;
    bool subsample = true;             // 4:2:0 chroma, else 4:4:4
    std::vector<uint8_t> samples;      // width * height * components
};

int channels(int colour_type);
std::vector<uint8_t> encode_png(const PngPicture& p);
std::vector<uint8_t> encode_jpeg(const JpegPicture& p);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// libjpeg's own decode of a JPEG in memory, as RGB: the truth a reader of it must match.
std::vector<uint8_t> decode_jpeg_rgb(const std::vector<uint8_t>& jpeg, int* width, int* height);

// A photo-like RGB picture: smooth gradients plus noise; or one row of it.
std::vector<uint8_t> photo(int width, int height, uint32_t seed);
void photo_row(int width, int height, int y, uint32_t seed, uint8_t* rgb);
