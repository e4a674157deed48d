/*
 * Tests ColourSet, a set of 24-bit RGB colours that is filled one colour at a time or from rows of
 * RGBA bytes. It is checked against hand-made cases, against a std::set on random rows, and
 * against the full colour cube. Rows leave alpha-0 pixels out of both the colours and the pixel
 * count. A second set passed to add_row counts how many of the counted pixels have a colour in it.
 * The colours helper records what for_each visits, so whole lists can be compared, including their
 * order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "image/colour_set.h"

namespace {

std::vector<uint32_t> colours(const ColourSet& s)
{
    std::vector<uint32_t> out;
    // The vector keeps the order of for_each, so comparing it with a sorted list also checks that
    // colours come out in increasing order.
    s.for_each([&](uint32_t rgb) { out.push_back(rgb); });
    return out;
}

std::vector<uint8_t> pixels(const std::vector<uint32_t>& rgba)
{
    std::vector<uint8_t> out;
    // Splits each 0xRRGGBBAA into bytes in R, G, B, A order, the layout add_row reads: 0x102030ff
    // becomes 10 20 30 ff.
    for (uint32_t p : rgba) out.insert(out.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return out;
}

TEST(ColourSet, StartsEmpty)
{
    ColourSet s;
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.pixels(), 0u);
    EXPECT_TRUE(colours(s).empty());
}

TEST(ColourSet, EdgeColoursInIncreasingOrder)
{
    ColourSet s;
    std::vector<uint32_t> want = {0x000000, 0x000001, 0x00003f, 0x000040, 0x00007f, 0x123456, 0xfffffe, 0xffffff};
    // Inserted from the largest down and then 0x123456 a second time, so the result shows both the
    // sorting done by for_each and that a repeat does not raise count.
    for (auto it = want.rbegin(); it != want.rend(); ++it) s.insert(*it);
    s.insert(0x123456);
    EXPECT_EQ(colours(s), want);
    EXPECT_EQ(s.count(), want.size());
    for (uint32_t c : want) EXPECT_TRUE(s.test(c)) << std::hex << c;
    EXPECT_FALSE(s.test(0x000002));
    EXPECT_FALSE(s.test(0x123457));
}

// Rows of RGBA pixels: colour, and alpha 0 (not a colour of the picture) or not.
TEST(ColourSet, RowsSkipTransparentPixelsAndCountTheRest)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> rgba;  // 0xRRGGBBAA
        std::vector<uint32_t> colours;
        uint64_t pixels;
    };
    const Case cases[] = {
        {"empty row", {}, {}, 0},
        {"one opaque", {0x102030ff}, {0x102030}, 1},
        {"transparent only", {0x102030'00, 0xffffff'00}, {}, 0},
        {"any other alpha counts", {0x102030'01, 0x405060'80, 0x708090'fe}, {0x102030, 0x405060, 0x708090}, 3},
        {"repeats count as pixels", {0xaabbcc'ff, 0xaabbcc'ff, 0xaabbcc'10, 0x000000'00}, {0xaabbcc}, 3},
        {"transparent colour seen opaque elsewhere", {0x010203'00, 0x010203'ff}, {0x010203}, 1},
        {"black and white", {0x000000'ff, 0xffffff'ff}, {0x000000, 0xffffff}, 2},
    };
    for (const Case& c : cases) {
        ColourSet s;
        auto row = pixels(c.rgba);
        // The width passed is the number of 4-byte pixels, not bytes.
        s.add_row(row.data(), int(c.rgba.size()));
        EXPECT_EQ(colours(s), c.colours) << c.name;
        EXPECT_EQ(s.count(), c.colours.size()) << c.name;
        EXPECT_EQ(s.pixels(), c.pixels) << c.name;
    }
}

TEST(ColourSet, CountsPixelsInsideAnotherSet)
{
    ColourSet inside;
    inside.insert(0x000000);
    inside.insert(0xff0000);
    ColourSet s;
    auto row = pixels({0xff0000'ff, 0xff0000'40, 0xff0000'00, 0x00ff00'ff, 0x000000'ff, 0xfe0000'ff});
    // Five pixels count, because the alpha-0 one does not. Of those, ff0000 twice and 000000 once
    // are in 'inside', while 00ff00 and fe0000 are not, which gives 3.
    s.add_row(row.data(), 6, inside);
    EXPECT_EQ(s.pixels(), 5u);
    EXPECT_EQ(s.pixels_inside(), 3u);
    // Without a second set the row adds its 5 pixels again but nothing to pixels_inside.
    s.add_row(row.data(), 6);
    EXPECT_EQ(s.pixels(), 10u);
    EXPECT_EQ(s.pixels_inside(), 3u);
    s.clear();
    EXPECT_EQ(s.pixels(), 0u);
    EXPECT_EQ(s.pixels_inside(), 0u);
    EXPECT_EQ(s.count(), 0u);
}

TEST(ColourSet, AgreesWithAPlainSetOnRandomRows)
{
    uint32_t r = 12345;
    std::set<uint32_t> want;
    ColourSet s;
    uint64_t opaque = 0;
    for (int row = 0; row < 50; row++) {
        std::vector<uint32_t> rgba;
        for (int x = 0; x < 997; x++) {
            r ^= r << 13, r ^= r >> 17, r ^= r << 5;
            // Even rows keep only the high nibble of each colour channel, so they hold at most
            // 4096 colours and repeat them often. Alpha is kept whole there, so some pixels are
            // transparent.
            uint32_t p = r & (row % 2 ? 0xffffffffu : 0xf0f0f0ffu);  // some rows with few colours
            rgba.push_back(p);
            if ((p & 0xff) != 0) want.insert(p >> 8), opaque++;
        }
        auto bytes = pixels(rgba);
        s.add_row(bytes.data(), int(rgba.size()));
    }
    EXPECT_EQ(colours(s), std::vector<uint32_t>(want.begin(), want.end()));
    EXPECT_EQ(s.count(), want.size());
    EXPECT_EQ(s.pixels(), opaque);
}

TEST(ColourSet, HoldsEveryColour)
{
    ColourSet s;
    std::vector<uint8_t> row(4 * 4096);
    for (uint32_t y = 0; y < 4096; y++) {
        for (uint32_t x = 0; x < 4096; x++) {
            // Pixel x of row y is colour y * 4096 + x, so the 4096 rows give each of the 2^24
            // colours exactly once, all opaque.
            uint32_t c = y * 4096 + x;
            row[4 * x] = uint8_t(c >> 16), row[4 * x + 1] = uint8_t(c >> 8), row[4 * x + 2] = uint8_t(c), row[4 * x + 3] = 255;
        }
        s.add_row(row.data(), 4096);
    }
    EXPECT_EQ(s.count(), ColourSet::kColours);
    uint32_t next = 0;
    bool in_order = true;
    // Each colour visited must be the next integer, so for_each runs from 0 upward with no gap and
    // no repeat.
    s.for_each([&](uint32_t c) { in_order = in_order && c == next++; });
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next, ColourSet::kColours);
}

}  // namespace
