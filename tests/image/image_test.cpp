/*
 * Tests read_image, which opens a path or "-" for standard input, tells PNG from JPEG by the
 * file's bytes, fills an ImageInfo and hands the picture to a callback one row of RGBA bytes at a
 * time. PNG pictures of every colour type and depth are built from random samples, encoded, read
 * back and compared with RGBA worked out here from the PNG rules. JPEG files are compared with
 * libjpeg's own decode. Each picture is also fed through ColourSet, and broken, truncated,
 * oversized or unreadable files must fail with one line that starts with the path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "image/colour_set.h"
#include "image/image_file.h"
#include "test_images.h"

namespace {

// A folder of the test's own, removed afterwards.
class ImageFile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in tmpl in place with the name of the folder it created; a
        // failed ASSERT in SetUp stops the test before its body runs.
        char tmpl[] = "/tmp/hsv-image-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes the folder together with every file the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes the bytes to a file in the test's folder and returns its path; using a name again
    // overwrites the earlier file.
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = dir + "/" + name;
        write_file(path, bytes);
        return path;
    }

    std::string dir;
};

// Everything one read_image call gave: its result, the info and error it filled, every row's RGBA
// bytes joined in order, and how many rows arrived.
struct Read {
    bool ok = false;
    ImageInfo info;
    std::string error;
    std::vector<uint8_t> rgba;
    int rows = 0;
};

Read read(const std::string& path)
{
    Read r;
    r.ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            // Each row's width is checked against r.info.width, so read_image is expected to have
            // filled the info before it hands over the first row.
            EXPECT_EQ(width, r.info.width);
            r.rgba.insert(r.rgba.end(), rgba, rgba + size_t(width) * 4);
            r.rows++;
        },
        &r.info, &r.error);
    return r;
}

// Colours of the pixels whose alpha is not 0, as 0xRRGGBB; this is the same rule ColourSet's
// add_row follows.
std::set<uint32_t> colours_of(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> s;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i + 3] != 0) s.insert(uint32_t(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    return s;
}

std::set<uint32_t> colour_set_of(const std::string& path)
{
    ColourSet set;
    std::string error;
    // No ImageInfo is asked for here, since the info pointer is null.
    EXPECT_TRUE(read_image(path, [&](const uint8_t* rgba, int width) { set.add_row(rgba, width); }, nullptr, &error))
        << error;
    std::set<uint32_t> s;
    set.for_each([&](uint32_t c) { s.insert(c); });
    // Equal sizes check that for_each visits no colour twice and agrees with count.
    EXPECT_EQ(s.size(), set.count());
    return s;
}

// ---------------------------------------------------------------------------
// PNG: what every colour type and depth must give, from the format's own rules.

uint8_t to8(uint32_t v, int depth)
{
    // 16-bit samples round to the nearest value: 257 * 128 + 128 gives 128, and one more gives
    // 129. Smaller depths scale exactly, because 255 divides by 1, 3, 15 and 255; for example,
    // depth 2 sample 1 gives 255 / 3 = 85.
    if (depth == 16) return uint8_t((v * 255 + 32767) / 65535);
    return uint8_t(v * 255 / ((1u << depth) - 1));
}

// Works out, independently of the reader, the RGBA bytes it must give. Samples are scaled to 8
// bits and grey is copied into R, G and B. A pixel whose samples all equal the tRNS key gets alpha
// 0 but keeps its colour, and palette indices past the end of palette_alpha are opaque.
std::vector<uint8_t> expected_rgba(const PngPicture& p)
{
    std::vector<uint8_t> out;
    int n = channels(p.colour_type);
    for (size_t i = 0; i < p.samples.size(); i += n) {
        const uint16_t* s = &p.samples[i];
        bool keyed = !p.key.empty() && std::equal(p.key.begin(), p.key.end(), s);
        switch (p.colour_type) {
        case PNG_COLOR_TYPE_GRAY: out.insert(out.end(), {to8(s[0], p.depth), to8(s[0], p.depth), to8(s[0], p.depth), uint8_t(keyed ? 0 : 255)}); break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: out.insert(out.end(), {to8(s[0], p.depth), to8(s[0], p.depth), to8(s[0], p.depth), to8(s[1], p.depth)}); break;
        case PNG_COLOR_TYPE_RGB: out.insert(out.end(), {to8(s[0], p.depth), to8(s[1], p.depth), to8(s[2], p.depth), uint8_t(keyed ? 0 : 255)}); break;
        case PNG_COLOR_TYPE_RGB_ALPHA: out.insert(out.end(), {to8(s[0], p.depth), to8(s[1], p.depth), to8(s[2], p.depth), to8(s[3], p.depth)}); break;
        case PNG_COLOR_TYPE_PALETTE: {
            // A palette sample is an index into three bytes per entry.
            const uint8_t* c = &p.palette[s[0] * 3];
            out.insert(out.end(), {c[0], c[1], c[2], s[0] < p.palette_alpha.size() ? p.palette_alpha[s[0]] : uint8_t(255)});
            break;
        }
        }
    }
    return out;
}

struct Random {
    uint32_t r;
    // One xorshift step; the state r must not start at 0, or it stays 0.
    uint32_t next() { return r ^= r << 13, r ^= r >> 17, r ^= r << 5; }
    // A sample at a depth; 16-bit ones often just either side of a rounding step.
    uint16_t sample(int depth)
    {
        if (depth < 16) return uint16_t(next() % (1u << depth));
        // v is k * 257 moved by up to 129, around the point where round(v / 257) steps. One sample
        // in four is instead whatever next() gives, cut to 16 bits.
        static const int offsets[] = {-129, -128, -127, 0, 127, 128, 129};
        int v = int(next() % 256) * 257 + offsets[next() % 7];
        return uint16_t(next() % 4 == 0 ? next() : uint32_t(std::clamp(v, 0, 65535)));
    }
};

struct PngCase {
    const char* name;
    int colour_type, depth;
    bool transparency;  // tRNS: palette alphas, or a grey or RGB key
};

// Index 17 is "RGB 8", which small_rgb and png_claiming use.
const PngCase png_cases[] = {
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},
    {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
    {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false},
    {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
    {"grey 2 with key", PNG_COLOR_TYPE_GRAY, 2, true},
    {"grey 8 with key", PNG_COLOR_TYPE_GRAY, 8, true},
    {"grey 16 with key", PNG_COLOR_TYPE_GRAY, 16, true},
    {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
    {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false},
    {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false},
    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"palette 1 with tRNS", PNG_COLOR_TYPE_PALETTE, 1, true},
    {"palette 4 with tRNS", PNG_COLOR_TYPE_PALETTE, 4, true},
    {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, true},
    {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false},
    {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false},
    {"RGB 8 with key", PNG_COLOR_TYPE_RGB, 8, true},
    {"RGB 16 with key", PNG_COLOR_TYPE_RGB, 16, true},
    {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
};

// Builds a picture of random samples for one case; the seed fixes the samples, so each seed gives
// its own picture.
PngPicture make_png(const PngCase& c, bool interlaced, int width, int height, uint32_t seed)
{
    PngPicture p;
    p.width = width, p.height = height, p.colour_type = c.colour_type, p.depth = c.depth, p.interlaced = interlaced;
    Random rnd{seed};
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        // A full palette for the depth, that is 2, 4, 16 or 256 entries of random RGB.
        int entries = 1 << std::min(c.depth, 8);
        for (int i = 0; i < entries * 3; i++) p.palette.push_back(uint8_t(rnd.next()));
        if (c.transparency) p.palette_alpha = {0, 255, 1, 128, 254, 0, 77};
        // The alpha list is cut to the palette size, so depth 1 keeps {0, 255} while depths 4 and
        // 8 keep all seven; without tRNS it stays empty.
        p.palette_alpha.resize(std::min<size_t>(p.palette_alpha.size(), size_t(entries)));
    }
    size_t n = size_t(width) * height * channels(c.colour_type);
    for (size_t i = 0; i < n; i++) p.samples.push_back(rnd.sample(c.depth));
    if (c.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA || c.colour_type == PNG_COLOR_TYPE_RGB_ALPHA) {
        // a is the position of alpha within a pixel, and the loop steps over alpha samples only.
        // Those at an index divisible by 5 become 0, and others divisible by 7 become the depth's
        // maximum: for RGBA, sample 15 becomes 0 and sample 7 becomes opaque.
        int a = channels(c.colour_type) - 1;  // some fully transparent pixels, some opaque
        for (size_t i = a; i < n; i += a + 1)
            if (i % 5 == 0) p.samples[i] = 0;
            else if (i % 7 == 0) p.samples[i] = uint16_t((1u << c.depth) - 1);
    }
    if (c.transparency && c.colour_type != PNG_COLOR_TYPE_PALETTE) {
        // The first pixel's samples become the key, and every third pixel is overwritten with it
        // so the key surely occurs. Other pixels may match it by chance, which expected_rgba also
        // handles.
        p.key.assign(p.samples.begin(), p.samples.begin() + channels(c.colour_type));
        for (size_t i = 0; i < n; i += 3 * p.key.size()) std::copy(p.key.begin(), p.key.end(), &p.samples[i]);
    }
    return p;
}

TEST_F(ImageFile, EveryPngColourTypeAndDepthInterlacedAndNot)
{
    struct Size {
        int width, height;
    };
    // Odd sizes leave partial bytes and partial Adam7 blocks; the tiny ones
    // have empty passes.
    const Size sizes[] = {{37, 23}, {1, 1}, {3, 2}, {9, 1}, {1, 9}};
    uint32_t seed = 1;
    // 23 cases, interlaced or not, at 5 sizes: 230 pictures, each with its own seed and each
    // written over the same file.
    for (const PngCase& c : png_cases)
        for (bool interlaced : {false, true})
            for (Size s : sizes) {
                PngPicture p = make_png(c, interlaced, s.width, s.height, seed++);
                std::string what = std::string(c.name) + (interlaced ? " interlaced " : " ") +
                                   std::to_string(s.width) + "x" + std::to_string(s.height);
                std::string path = file("picture.png", encode_png(p));
                Read r = read(path);
                ASSERT_TRUE(r.ok) << what << ": " << r.error;
                EXPECT_EQ(r.info.format, "PNG") << what;
                EXPECT_EQ(r.info.width, s.width) << what;
                EXPECT_EQ(r.info.height, s.height) << what;
                EXPECT_EQ(r.rows, s.height) << what;
                std::vector<uint8_t> want = expected_rgba(p);
                EXPECT_EQ(r.rgba, want) << what;
                // colour_set_of reads the file a second time, this time through ColourSet.
                EXPECT_EQ(colour_set_of(path), colours_of(want)) << what;
            }
}

// The same colours written as RGB 8, as RGB 16 (v * 257 and anything that
// rounds back to v), as a palette, and interlaced, give the same set.
TEST_F(ImageFile, TwinsInOtherDepthsAndAPaletteGiveTheSameColours)
{
    const int w = 41, h = 29;
    Random rnd{99};
    std::vector<uint8_t> palette;
    for (int i = 0; i < 200 * 3; i++) palette.push_back(uint8_t(rnd.next()));
    std::vector<uint16_t> index;
    for (int i = 0; i < w * h; i++) index.push_back(uint16_t(rnd.next() % 200));

    PngPicture indexed{w, h, PNG_COLOR_TYPE_PALETTE, 8, false, index, palette, {}, {}};
    PngPicture rgb8{w, h, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}, {}};
    PngPicture rgb16{w, h, PNG_COLOR_TYPE_RGB, 16, true, {}, {}, {}, {}};
    // Each offset is within 128 of v * 257, so the 16-bit sample rounds back to v. Clamping keeps
    // 0 - 128 and 255 * 257 + 128 inside 16 bits, and these still round to 0 and 255.
    const int offsets[] = {0, -128, 128, 37, -90};
    for (int i = 0; i < w * h; i++)
        for (int c = 0; c < 3; c++) {
            int v = palette[index[i] * 3 + c];
            rgb8.samples.push_back(uint16_t(v));
            rgb16.samples.push_back(uint16_t(std::clamp(v * 257 + offsets[(i + c) % 5], 0, 65535)));
        }
    std::set<uint32_t> want;
    // The colours the palette indices actually use, which every encoding must give back.
    for (uint16_t i : index) want.insert(uint32_t(palette[i * 3]) << 16 | palette[i * 3 + 1] << 8 | palette[i * 3 + 2]);

    EXPECT_EQ(colour_set_of(file("indexed.png", encode_png(indexed))), want);
    EXPECT_EQ(colour_set_of(file("rgb8.png", encode_png(rgb8))), want);
    EXPECT_EQ(colour_set_of(file("rgb16.png", encode_png(rgb16))), want);
    // The same palette picture written again, now with Adam7 interlacing.
    indexed.interlaced = true;
    EXPECT_EQ(colour_set_of(file("indexed-interlaced.png", encode_png(indexed))), want);
}

// round(v / 257), which is (v * 255 + 32767) / 65535.
TEST_F(ImageFile, SixteenBitSamplesRoundToNearest)
{
    struct Case {
        uint16_t v;
        uint8_t want;
    };
    const Case cases[] = {
        {0, 0}, {1, 0}, {128, 0}, {129, 1}, {257, 1}, {0x807f, 128}, {0x8080, 128}, {257 * 128 + 128, 128},
        {257 * 128 + 129, 129}, {257 * 128 - 128, 128}, {257 * 128 - 129, 127}, {257 * 254 + 128, 254},
        {257 * 254 + 129, 255}, {65534, 255}, {65535, 255},
    };
    for (const Case& c : cases) {
        // The integer formula used by to8 and the floating-point round must agree on each case.
        EXPECT_EQ((c.v * 255 + 32767) / 65535, c.want) << c.v;
        EXPECT_EQ(std::lround(c.v / 257.0), c.want) << c.v;
    }
    // Every 16-bit value, as a 256 x 256 grey picture.
    PngPicture p{256, 256, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, {}, {}};
    for (uint32_t v = 0; v < 65536; v++) p.samples.push_back(uint16_t(v));
    Read r = read(file("grey16.png", encode_png(p)));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.rgba.size(), 65536u * 4);
    int wrong = 0;
    for (uint32_t v = 0; v < 65536; v++)
        wrong += r.rgba[v * 4] != (v * 255 + 32767) / 65535 || r.rgba[v * 4 + 3] != 255;
    EXPECT_EQ(wrong, 0);
    for (const Case& c : cases) EXPECT_EQ(r.rgba[c.v * 4], c.want) << c.v;
}

// ---------------------------------------------------------------------------
// JPEG: against libjpeg's own decode of the same file.

TEST_F(ImageFile, JpegVariantsMatchLibjpegsOwnDecode)
{
    struct Case {
        const char* name;
        int components;
        bool progressive, subsample;
        int quality;
    };
    const Case cases[] = {
        {"baseline 4:2:0", 3, false, true, 90},   {"baseline 4:4:4", 3, false, false, 75},
        {"progressive 4:2:0", 3, true, true, 90}, {"progressive 4:4:4", 3, true, false, 95},
        {"greyscale", 1, false, true, 90},        {"greyscale progressive", 1, true, true, 80},
    };
    for (const Case& c : cases) {
        JpegPicture p{61, 47, c.components, c.quality, c.progressive, c.subsample, photo(61, 47, 7)};
        // For greyscale, each pixel's green sample is moved to the front, and the resize below
        // then keeps one sample per pixel.
        if (c.components == 1)
            for (size_t i = 0; i < p.samples.size() / 3; i++) p.samples[i] = p.samples[i * 3 + 1];
        p.samples.resize(size_t(61) * 47 * c.components);
        std::vector<uint8_t> jpeg = encode_jpeg(p);
        int w, h;
        // libjpeg's own decode, expanded to RGB, is the reference; the reader's rows must match it
        // byte for byte, with alpha 255 added.
        std::vector<uint8_t> rgb = decode_jpeg_rgb(jpeg, &w, &h);
        std::vector<uint8_t> want;
        for (size_t i = 0; i < rgb.size(); i += 3) want.insert(want.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});

        std::string path = file("photo.jpg", jpeg);
        Read r = read(path);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.info.format, "JPEG") << c.name;
        EXPECT_EQ(r.info.width, 61) << c.name;
        EXPECT_EQ(r.info.height, 47) << c.name;
        EXPECT_EQ(r.rows, 47) << c.name;
        EXPECT_EQ(r.rgba, want) << c.name;
        std::set<uint32_t> colours = colour_set_of(path);
        EXPECT_EQ(colours, colours_of(want)) << c.name;
        // Enough distinct colours that the comparison means something: more than 50 greys, or more
        // than 1000 colours.
        EXPECT_GT(colours.size(), c.components == 1 ? 50u : 1000u) << c.name;
        if (c.components == 1) {
            // A grey picture gives only colours with equal R, G and B, such as 0x2a2a2a.
            for (uint32_t rgb : colours) EXPECT_EQ(rgb, (rgb & 0xff) * 0x010101u) << c.name;
        }
    }
}

// Flat 8 x 8 blocks at full quality without subsampling come back within a
// step or two of their colour, one colour per block colour.
TEST_F(ImageFile, FlatJpegBlocksKeepTheirColours)
{
    const uint8_t block_colours[6][3] = {{200, 30, 40}, {20, 180, 60}, {30, 40, 220}, {250, 250, 250}, {5, 5, 5}, {128, 64, 192}};
    JpegPicture p{48, 16, 3, 100, false, false, {}};
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 48; x++) {
            // Six 8-pixel blocks across. The second block row repeats the first, because adding 6
            // leaves the index mod 6 unchanged.
            const uint8_t* c = block_colours[(x / 8 + y / 8 * 6) % 6];
            p.samples.insert(p.samples.end(), c, c + 3);
        }
    std::string path = file("blocks.jpg", encode_jpeg(p));
    std::set<uint32_t> colours = colour_set_of(path);
    EXPECT_EQ(colours.size(), 6u);
    for (uint32_t rgb : colours) {
        int best = 1000;
        for (const auto& c : block_colours)
            best = std::min(best, std::max({std::abs(int(rgb >> 16) - c[0]), std::abs(int(rgb >> 8 & 0xff) - c[1]),
                                            std::abs(int(rgb & 0xff) - c[2])}));
        EXPECT_LE(best, 2) << std::hex << rgb;
    }
}

// ---------------------------------------------------------------------------
// Where the picture comes from.

PngPicture small_rgb()
{
    // png_cases[17] is RGB 8, here a 37 x 23 picture that is not interlaced.
    return make_png(png_cases[17], false, 37, 23, 5);
}

TEST_F(ImageFile, FormatComesFromTheBytesNotTheName)
{
    std::vector<uint8_t> png = encode_png(small_rgb());
    std::vector<uint8_t> jpeg = encode_jpeg({16, 16, 3, 90, false, true, photo(16, 16, 3)});
    // A PNG named as a JPEG, given no extension, or named as a GIF must still read as PNG.
    for (const char* name : {"a.jpg", "a.jpeg", "a", "a.gif"}) {
        Read r = read(file(name, png));
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
        EXPECT_EQ(r.info.format, "PNG") << name;
    }
    for (const char* name : {"b.png", "b", "b.txt"}) {
        Read r = read(file(name, jpeg));
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
        EXPECT_EQ(r.info.format, "JPEG") << name;
    }
}

// "-" reads standard input: here a pipe, which cannot seek back over the
// bytes that told the format.
Read read_from_pipe(const std::vector<uint8_t>& bytes)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_LE(bytes.size(), 65536u);  // fits the pipe, so it can be written first
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // Closing the write end lets the reader see end of file once the bytes are taken.
    close(fds[1]);
    // Standard input's descriptor is saved, replaced by the pipe's read end, and put back after
    // the read. clearerr, both before and after, drops any end-of-file or error flag that the
    // stdin stream kept from earlier reads.
    int saved = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    clearerr(stdin);
    Read r = read("-");
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    return r;
}

TEST_F(ImageFile, ReadsStandardInput)
{
    PngPicture p = small_rgb();
    Read r = read_from_pipe(encode_png(p));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rgba, expected_rgba(p));

    std::vector<uint8_t> jpeg = encode_jpeg({16, 16, 3, 90, false, true, photo(16, 16, 3)});
    int w, h;
    std::vector<uint8_t> rgb = decode_jpeg_rgb(jpeg, &w, &h);
    r = read_from_pipe(jpeg);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.format, "JPEG");
    ASSERT_EQ(r.rgba.size(), rgb.size() / 3 * 4);
    // Only the green byte of each pixel is compared with libjpeg's decode.
    for (size_t i = 0; i < rgb.size() / 3; i++) EXPECT_EQ(r.rgba[i * 4 + 1], rgb[i * 3 + 1]);

    // An empty pipe and plain text are refused, with "standard input" in place of a path.
    r = read_from_pipe({});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "standard input: empty file");
    r = read_from_pipe({'h', 'i', '\n'});
    EXPECT_EQ(r.error, "standard input: not a PNG or JPEG file");
}

// ---------------------------------------------------------------------------
// Bad files: refused with one line naming the file and the reason.

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Big-endian, the byte order PNG uses for its integers.
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A PNG chunk's CRC made right again after its data was changed.
void fix_crc(std::vector<uint8_t>& png, size_t chunk)
{
    // A chunk starts with its 4-byte length. The CRC covers the type and data, that is length + 4
    // bytes from chunk + 4, and sits right after the data; zlib's crc32 is the CRC PNG uses.
    uint32_t length = uint32_t(png[chunk]) << 24 | png[chunk + 1] << 16 | png[chunk + 2] << 8 | png[chunk + 3];
    put32(png, chunk + 8 + length, uint32_t(crc32(0, &png[chunk + 4], length + 4)));
}

size_t find(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> what)
{
    // A missing pattern fails the test, and the function then returns b.size().
    auto it = std::search(b.begin(), b.end(), what.begin(), what.end());
    EXPECT_NE(it, b.end());
    return size_t(it - b.begin());
}

std::vector<uint8_t> cut(const std::vector<uint8_t>& b, size_t n)
{
    // An n past the end keeps the whole file.
    return std::vector<uint8_t>(b.begin(), b.begin() + std::min(n, b.size()));
}

// A PNG header claiming a size, with a little picture data after it.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height)
{
    // IHDR starts at byte 8, after the signature, with width and height at 16 and 20. Its CRC is
    // made right again, so only the claimed size can be refused, while the picture data stays that
    // of an 8 x 8 picture.
    std::vector<uint8_t> png = encode_png(make_png(png_cases[17], false, 8, 8, 3));
    put32(png, 16, width);
    put32(png, 20, height);
    fix_crc(png, 8);
    return png;
}

std::vector<uint8_t> jpeg_claiming(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> jpeg = encode_jpeg({16, 16, 3, 90, false, true, photo(16, 16, 3)});
    // The first SOF0 marker. After it come a 2-byte length and a precision byte, then height and
    // width, each two bytes big-endian.
    size_t sof = find(jpeg, {0xff, 0xc0});
    jpeg[sof + 5] = uint8_t(height >> 8), jpeg[sof + 6] = uint8_t(height);
    jpeg[sof + 7] = uint8_t(width >> 8), jpeg[sof + 8] = uint8_t(width);
    return jpeg;
}

TEST_F(ImageFile, BadFilesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> png = encode_png(small_rgb());
    PngPicture interlaced_picture = small_rgb();
    interlaced_picture.interlaced = true;
    const std::vector<uint8_t> interlaced = encode_png(interlaced_picture);
    // The IDAT chunk starts at its length field, 4 bytes before the type.
    const size_t idat = find(png, {'I', 'D', 'A', 'T'}) - 4;
    const std::vector<uint8_t> jpeg = encode_jpeg({64, 48, 3, 90, false, true, photo(64, 48, 11)});
    const std::vector<uint8_t> progressive = encode_jpeg({64, 48, 3, 90, true, true, photo(64, 48, 11)});
    // Bytes written into the scan below are markers: ff d3 is a restart and ff d9 is end of image.
    // 0xc3 written at the SOF makes it the lossless SOF3.
    const size_t sos = find(jpeg, {0xff, 0xda});
    // The SOS length field counts its own two bytes, so scan is the first byte of entropy-coded
    // data after the SOS header.
    const size_t scan = sos + 2 + (jpeg[sos + 2] << 8 | jpeg[sos + 3]);

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string reason;  // a fragment of it
    };
    // In PNG, byte 5 is in the signature, 24 is the IHDR bit depth, 29 is the first byte of the
    // IHDR CRC and idat + 8 is the zlib header. 33 is the 8-byte signature plus the 25-byte IHDR
    // chunk. png.size() - 12 drops the 12-byte IEND, and png.size() - 13 is the last byte of the
    // CRC just before it. In the limit cases, 100000 x 100000 is 10^10, past 32 bits, and 32769 x
    // 32768 is 2^30 + 32768.
    std::vector<Case> cases = {
        {"empty", {}, "empty file"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a PNG or JPEG file"},
        {"one byte", {'x'}, "not a PNG or JPEG file"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a PNG or JPEG file"},
        {"PNG signature with a wrong byte", [&] { auto b = png; b[5] ^= 1; return b; }(), "not a PNG or JPEG file"},

        {"PNG cut in its signature", cut(png, 4), "truncated"},
        {"PNG signature only", cut(png, 8), "truncated"},
        {"PNG cut in IHDR", cut(png, 20), "truncated"},
        {"PNG cut after IHDR", cut(png, 33), "truncated"},
        {"PNG cut in IDAT", cut(png, idat + 100), "truncated"},
        {"PNG cut before IDAT's CRC", cut(png, png.size() - 16), "truncated"},
        {"PNG without IEND", cut(png, png.size() - 12), "truncated"},
        {"PNG cut in IEND", cut(png, png.size() - 1), "truncated"},
        {"interlaced PNG cut in IDAT", cut(interlaced, interlaced.size() / 2), "truncated"},
        {"PNG with a bad IHDR CRC", [&] { auto b = png; b[29] ^= 0x40; return b; }(), "IHDR: CRC error"},
        {"PNG with a bad IDAT CRC", [&] { auto b = png; b[png.size() - 13] ^= 1; return b; }(), "IDAT: CRC error"},
        {"PNG with a corrupt zlib header", [&] { auto b = png; b[idat + 8] ^= 0xff; fix_crc(b, idat); return b; }(), "IDAT"},
        {"PNG with corrupt compressed pixels", [&] { auto b = png; for (int i = 0; i < 8; i++) b[idat + 200 + i] ^= 0x5a; fix_crc(b, idat); return b; }(), "IDAT"},
        {"PNG with bit depth 3", [&] { auto b = png; b[24] = 3; fix_crc(b, 8); return b; }(), "IHDR"},
        {"PNG claiming 2^31 pixels", png_claiming(65536, 32768), "65536 x 32768 pixels is more than the limit of 2^30 pixels"},
        {"PNG claiming 10^10 pixels", png_claiming(100000, 100000), "100000 x 100000 pixels is more than the limit of 2^30 pixels"},
        {"PNG claiming 2^30 + 1 pixels", png_claiming(32769, 32768), "32769 x 32768 pixels is more than the limit of 2^30 pixels"},
        {"PNG claiming a row of 2^31 - 1 pixels", png_claiming(0x7fffffff, 1), "more than the limit of 2^30 pixels"},

        {"JPEG cut in its signature", cut(jpeg, 2), "truncated"},
        {"JPEG signature only", cut(jpeg, 3), "truncated"},
        {"JPEG cut in its header", cut(jpeg, 40), "truncated"},
        {"JPEG cut before its scan", cut(jpeg, scan), "truncated"},
        {"JPEG cut in its scan", cut(jpeg, scan + 200), "truncated"},
        {"JPEG cut near its end", cut(jpeg, jpeg.size() - 10), "truncated"},
        {"JPEG without EOI", cut(jpeg, jpeg.size() - 2), "truncated"},
        {"progressive JPEG cut halfway", cut(progressive, progressive.size() / 2), "truncated"},
        {"progressive JPEG without EOI", cut(progressive, progressive.size() - 2), "truncated"},
        {"JPEG with a marker in its scan", [&] { auto b = jpeg; b[scan + 100] = 0xff; b[scan + 101] = 0xd3; return b; }(), "Corrupt JPEG data"},
        {"JPEG with an end in its scan", [&] { auto b = jpeg; b[scan + 100] = 0xff; b[scan + 101] = 0xd9; return b; }(), "Corrupt JPEG data"},
        {"JPEG with a marker cut to garbage", [&] { auto b = jpeg; b[3] = 0x01; return b; }(), "Corrupt JPEG data"},
        {"JPEG of a lossless process", [&] { auto b = jpeg; b[find(b, {0xff, 0xc0}) + 1] = 0xc3; return b; }(), "Unsupported JPEG process"},
        {"JPEG claiming 65500 x 65500", jpeg_claiming(65500, 65500), "65500 x 65500 pixels is more than the limit of 2^30 pixels"},
        {"JPEG claiming 0 x 16", jpeg_claiming(0, 16), "Empty JPEG image"},
        {"CMYK JPEG", encode_jpeg({8, 8, 4, 90, false, false, std::vector<uint8_t>(8 * 8 * 4, 100)}), "CMYK JPEG is not supported"},
    };
    for (const Case& c : cases) {
        std::string path = file("bad", c.bytes);
        Read r = read(path);
        EXPECT_FALSE(r.ok) << c.name;
        // The message must start with the path and ": ", hold the reason fragment, and have no
        // line break.
        EXPECT_EQ(r.error.rfind(path + ": ", 0), 0u) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST_F(ImageFile, MissingFilesAndFoldersAreRefused)
{
    std::string error;
    auto ignore = [](const uint8_t*, int) {};
    EXPECT_FALSE(read_image(dir + "/missing.png", ignore, nullptr, &error));
    // The reason after the path is the system's error text.
    EXPECT_EQ(error, dir + "/missing.png: No such file or directory");
    EXPECT_FALSE(read_image(dir, ignore, nullptr, &error));
    EXPECT_EQ(error, dir + ": is a directory");
    if (geteuid() != 0) {  // root reads anything
        std::string path = file("secret.png", encode_png(small_rgb()));
        // Mode 0 takes away every permission, which stops anyone but root from reading the file.
        chmod(path.c_str(), 0);
        EXPECT_FALSE(read_image(path, ignore, nullptr, &error));
        EXPECT_EQ(error, path + ": Permission denied");
    }
}

}  // namespace
