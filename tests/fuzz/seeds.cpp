// Writes the seed pictures for the image fuzz target into a folder: small
// PNGs of every colour type and depth, interlaced and not, with and without
// transparency, and JPEGs baseline, progressive, greyscale, 4:4:4 and CMYK,
// all made by the image tests' own encoder. Usage: fuzz-seeds DIR
#include <png.h>

#include <cstdio>
#include <string>

#include "test_images.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz-seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // One PNG colour type at one bit depth, with the file name it is written under.
    struct Kind {
        const char* name;
        int colour_type, depth;
    };
    const Kind kinds[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1},        {"grey2", PNG_COLOR_TYPE_GRAY, 2},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4},        {"grey8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16},      {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {"palette1", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2},  {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},          {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},   {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
    };
    // The seed grows by one for each picture, so each gets different samples, yet every run writes
    // the same files.
    uint32_t seed = 1;
    try {
        for (const Kind& k : kinds)
            for (bool interlaced : {false, true})
                for (bool transparency : {false, true}) {
                    // A type with its own alpha channel skips the transparency variant, as PNG
                    // allows no tRNS chunk for it.
                    if (transparency && (k.colour_type & PNG_COLOR_MASK_ALPHA)) continue;
                    PngPicture p;
                    p.width = 7, p.height = 5, p.colour_type = k.colour_type, p.depth = k.depth;
                    p.interlaced = interlaced;
                    // r starts from the seed, and next takes one linear congruential step and
                    // returns the top 24 bits of r.
                    uint32_t r = seed++ * 2654435761u;
                    auto next = [&] { return r = r * 1664525u + 1013904223u, r >> 8; };
                    if (k.colour_type == PNG_COLOR_TYPE_PALETTE) {
                        // There are three bytes for each of the 2^depth entries; depth 2 gives 12
                        // bytes, four entries.
                        for (int i = 0; i < (3 << k.depth); i++) p.palette.push_back(uint8_t(next()));
                        // The first two palette entries become fully and half transparent, and the
                        // rest stay opaque.
                        if (transparency) p.palette_alpha = {0, 128};
                    } else if (transparency) {
                        // The key is one sample per channel, all 1, so a pixel at level 1 in every
                        // channel reads as transparent.
                        p.key.assign(size_t(channels(k.colour_type)), uint16_t(1));
                    }
                    // For example, an RGB picture has 7 × 5 × 3 = 105 samples.
                    size_t n = size_t(p.width) * p.height * channels(k.colour_type);
                    // Masking to the depth keeps each sample in range. Depth 1 gives 0 or 1, and a
                    // palette index stays within its 2^depth entries.
                    for (size_t i = 0; i < n; i++) p.samples.push_back(uint16_t(next() & ((1u << k.depth) - 1)));
                    write_file(dir + "/" + k.name + (interlaced ? "-interlaced" : "") +
                                   (transparency ? "-trns" : "") + ".png",
                               encode_png(p));
                }
        struct JpegKind {
            const char* name;
            int components;
            bool progressive, subsample;
        };
        const JpegKind jpegs[] = {
            {"baseline", 3, false, true}, {"progressive", 3, true, true}, {"444", 3, false, false},
            {"grey", 1, false, false},    {"grey-progressive", 1, true, false}, {"cmyk", 4, false, false},
        };
        for (const JpegKind& k : jpegs) {
            JpegPicture p;
            p.width = 19, p.height = 11, p.components = k.components, p.quality = 75;
            p.progressive = k.progressive, p.subsample = k.subsample;
            // photo gives three bytes per pixel, read below through i * 3.
            std::vector<uint8_t> rgb = photo(p.width, p.height, seed++);
            for (size_t i = 0; i < size_t(p.width) * p.height; i++)
                for (int c = 0; c < k.components; c++) p.samples.push_back(rgb[i * 3 + c % 3]);
            write_file(dir + "/" + k.name + ".jpg", encode_jpeg(p));
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
