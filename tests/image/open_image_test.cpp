// Opening a picture for the cloud: the range as thresholds are written, and
// the share of a picture's pixels inside it on a fixture whose answer is
// known by construction.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstring>

#include "colour/range.h"
#include "image/colour_set.h"
#include "scene/open_image.h"
#include "scene/cloud.h"
#include "test_images.h"

namespace {

TEST(Range, ReadsBandsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool ok;
        HsvRange r;
    };
    const Case cases[] = {
        {"340-20,50-100,20-100", true, {340, 20, 50, 100, 20, 100}},
        {" 0 - 360 , 0-100, 0 - 100 ", true, {0, 360, 0, 100, 0, 100}},
        {"10.5-20.25,0-0.5,99.5-100", true, {10.5, 20.25, 0, 0.5, 99.5, 100}},
        {"0-361,0-100,0-100", false, {}},
        {"0-10,0-101,0-100", false, {}},
        {"0-10,60-50,0-100", false, {}},
        {"0-10,0-100", false, {}},
        {"0-10,0-100,0-100,0-1", false, {}},
        {"-10-20,0-100,0-100", false, {}},
        {"10,0-100,0-100", false, {}},
        {"a-b,0-100,0-100", false, {}},
        {"1..2-3,0-100,0-100", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        HsvRange r{};
        std::string error;
        EXPECT_EQ(parse_range(c.text, &r, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find("H1-H2,S1-S2,V1-V2"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(r.h1, c.r.h1);
        EXPECT_EQ(r.h2, c.r.h2);
        EXPECT_EQ(r.s1, c.r.s1);
        EXPECT_EQ(r.s2, c.r.s2);
        EXPECT_EQ(r.v1, c.r.v1);
        EXPECT_EQ(r.v2, c.r.v2);
    }
}

TEST(Range, HueBandWrapsThroughZeroAndIncludesItsEnds)
{
    const HsvRange wrap{340, 20, 50, 100, 50, 100};
    struct Case {
        double h, s, v;
        bool in;
    };
    const Case cases[] = {
        {0, 1, 1, true},      {10, 1, 1, true},    {20, 1, 1, true},     {340, 1, 1, true},
        {359.9, 1, 1, true},  {20.1, 1, 1, false}, {180, 1, 1, false},   {339.9, 1, 1, false},
        {0, 0.5, 0.5, true},  {0, 0.49, 1, false}, {0, 1, 0.49, false},  {0, 0, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(in_range(wrap, c.h, c.s, c.v), c.in) << c.h << " " << c.s << " " << c.v;
    const HsvRange band{20, 340, 0, 100, 0, 100};
    EXPECT_FALSE(in_range(band, 10, 1, 1));
    EXPECT_TRUE(in_range(band, 180, 1, 1));
}

// 100 counted pixels: 10 red, 20 of hue 350, 30 of hue 30 (orange), 25 grey
// and 15 dark red (value 20 %), and 7 transparent pixels that do not count.
// In 340-20,50-100,50-100 lie the red and the hue-350 ones: 30 of 100.
TEST(OpenImage, ShareOfPixelsInTheRangeCountsPixelsNotColours)
{
    PngPicture p;
    p.width = 107;
    p.height = 1;
    p.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    auto put = [&](int n, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        for (int i = 0; i < n; i++) p.samples.insert(p.samples.end(), {r, g, b, a});
    };
    put(10, 255, 0, 0, 255);
    put(20, 255, 0, 42, 255);   // hue 350.1
    put(30, 255, 128, 0, 255);  // hue 30.1
    put(25, 128, 128, 128, 255);
    put(15, 51, 0, 0, 128);     // half transparent still counts
    put(7, 255, 0, 0, 0);
    std::string path = testing::TempDir() + "/share.png";
    write_file(path, encode_png(p));

    HsvRange range{340, 20, 50, 100, 50, 100};
    std::string error;
    ASSERT_TRUE(open_image(path, &range, nullptr, nullptr, &error)) << error;
    EXPECT_EQ(cloud_colours->count(), 5u);
    EXPECT_EQ(cloud_colours->pixels(), 100u);
    EXPECT_EQ(cloud_colours->pixels_inside(), 30u);
    EXPECT_STREQ(cloud_line[0], "share.png");
    EXPECT_STREQ(cloud_line[1], "107 x 1, 5 colours");
    EXPECT_STREQ(cloud_line[2], "range 340-20,50-100,50-100");
    EXPECT_STREQ(cloud_line[3], "in range: 30.0% of pixels");
    ASSERT_NE(cloud_inside, nullptr);
    EXPECT_TRUE(cloud_inside->test(0xff0000));
    EXPECT_FALSE(cloud_inside->test(0x330000));

    // Without a range every colour is drawn as it is.
    ASSERT_TRUE(open_image(path, nullptr, nullptr, nullptr, &error)) << error;
    EXPECT_EQ(cloud_inside, nullptr);
    EXPECT_STREQ(cloud_line[2], "");

    // A picture that cannot be read leaves no cloud.
    EXPECT_FALSE(open_image(testing::TempDir() + "/missing.png", &range, nullptr, nullptr, &error));
    EXPECT_EQ(cloud_colours, nullptr);
    EXPECT_EQ(cloud_inside, nullptr);
    unlink(path.c_str());
}

}  // namespace
