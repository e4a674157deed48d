/*
 * Builds PNG and JPEG files in memory for the image tests and writes them to disk, with libjpeg's
 * own decoder as a reference. encode_png packs each row of 16-bit samples at the picture's bit
 * depth and sends libpng's output into a byte vector through append. encode_jpeg and
 * decode_jpeg_rgb use libjpeg's memory source and destination, one scanline at a time. photo and
 * photo_row make a seeded, repeatable photo-like RGB picture, and a single row from photo_row
 * matches that row of photo.
 */
#include "test_images.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

int channels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Palette and grey pictures hold one sample a pixel: a palette index or a grey level.
    default: return 1;
    }
}

namespace {

void append(png_structp png, png_bytep data, size_t n)
{
    // The io pointer is the vector passed to png_set_write_fn, so every encoded byte is appended
    // to encode_png's output.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void flush(png_structp) {}

// One row of samples packed at the picture's depth, most significant first.
std::vector<uint8_t> pack(const PngPicture& p, const uint16_t* s, int n)
{
    std::vector<uint8_t> row;
    if (p.depth == 16) {
        for (int i = 0; i < n; i++) row.insert(row.end(), {uint8_t(s[i] >> 8), uint8_t(s[i])});
    } else if (p.depth == 8) {
        row.assign(s, s + n);
    } else {
        // Samples narrower than a byte share bytes, filled from the high bits. For example, at
        // depth 2 sample 5 goes to byte 10 / 8 = 1, shifted 8 - 2 - 10 % 8 = 4, so it lands in
        // bits 5 and 4.
        row.assign((size_t(n) * p.depth + 7) / 8, 0);
        for (int i = 0; i < n; i++) row[i * p.depth / 8] |= uint8_t(s[i] << (8 - p.depth - i * p.depth % 8));
    }
    return row;
}

}  // namespace

std::vector<uint8_t> encode_png(const PngPicture& p)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and they become an exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng could not write the test picture");
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.depth, p.colour_type,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!p.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(p.palette.data()), int(p.palette.size() / 3));
    if (!p.palette_alpha.empty())
        png_set_tRNS(png, info, p.palette_alpha.data(), int(p.palette_alpha.size()), nullptr);
    if (!p.key.empty()) {
        png_color_16 key{};
        // A grey key takes one sample and an RGB key takes three.
        if (p.key.size() == 1) key.gray = p.key[0];
        else key.red = p.key[0], key.green = p.key[1], key.blue = p.key[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    int n = p.width * channels(p.colour_type);
    std::vector<std::vector<uint8_t>> rows;
    // The packed rows must outlive png_write_image, which only receives pointers to them.
    for (int y = 0; y < p.height; y++) rows.push_back(pack(p, &p.samples[size_t(y) * n], n));
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encode_jpeg(const JpegPicture& p)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = p.components;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set before it is
    // called.
    c.in_color_space = p.components == 1 ? JCS_GRAYSCALE : p.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, p.quality, TRUE);
    // Setting the luma sampling factors to 1 matches the chroma factors and gives 4:4:4.
    if (p.components == 3 && !p.subsample) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    if (p.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg takes non-const rows but only reads them here.
        JSAMPROW row = const_cast<JSAMPROW>(&p.samples[size_t(c.next_scanline) * p.width * p.components]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    // jpeg_mem_dest allocated the buffer with malloc, so it is freed once copied.
    free(buffer);
    return out;
}

std::vector<uint8_t> decode_jpeg_rgb(const std::vector<uint8_t>& jpeg, int* width, int* height)
{
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    // Set after reading the header and before starting decompression, so libjpeg converts grey and
    // other colour spaces to RGB.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *width = int(d.output_width);
    *height = int(d.output_height);
    std::vector<uint8_t> rgb(size_t(*width) * *height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &rgb[size_t(d.output_scanline) * *width * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return rgb;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    // Throws if the file cannot be opened, if fewer bytes are written than given, or if closing
    // fails. Empty input skips the write.
    if (!f || (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || fclose(f) != 0)
        throw std::runtime_error("cannot write " + path);
}

void photo_row(int width, int height, int y, uint32_t seed, uint8_t* rgb)
{
    // The noise is seeded from the seed and the row alone, so each row can be made on its own.
    uint32_t r = (seed * 2654435761u) ^ (uint32_t(y) * 40503u) ^ 1;
    for (int x = 0; x < width; x++, rgb += 3) {
        // The 64-bit products cannot overflow. Channel 0 runs from 20 up to about 219 across the
        // width: for width 100, x = 50 gives 120.
        int base[3] = {int(int64_t(x) * 200 / width) + 20, int(int64_t(y) * 180 / height) + 40,
                       int(int64_t(x + y) * 100 / (width + height)) + 80};
        for (int c = 0; c < 3; c++) {
            // This is the xorshift32 step, and its low bits give noise from -12 to 12, clamped to
            // 0..255.
            r ^= r << 13, r ^= r >> 17, r ^= r << 5;
            int v = base[c] + int(r % 25) - 12;
            rgb[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

std::vector<uint8_t> photo(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; y++) photo_row(width, height, y, seed, &rgb[size_t(y) * width * 3]);
    return rgb;
}
