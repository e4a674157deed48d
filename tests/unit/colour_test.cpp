/*
 * Drives rgb() with channel values from 0 to 1 and checks the 0-255 levels it writes, once on the
 * linear path and once with gammacorr set. The tests cover sample levels, the join of the gamma
 * curve's straight toe with its power root at 0.00174, and clamping of values outside 0 to 1.
 * convert sets the shared gammacorr flag around each call and puts it back to 0, so every test and
 * sample starts on the linear path.
 */
#include <gtest/gtest.h>

#include "view/state.h"
#include "raster/colour.h"

namespace {

struct Levels {
    int r, g, b;
};

Levels convert(double r, double g, double b, int gamma)
{
    gammacorr = gamma;
    Levels out{};
    rgb(r, g, b, &out.r, &out.g, &out.b);
    gammacorr = 0;
    return out;
}

struct Sample {
    double c;
    int linear, gamma;
};

TEST(Colour, SampleLevelsOnBothPaths)
{
    // Linear levels truncate c times 255, so 0.5 gives 127, not 128; on the gamma path 1 gives
    // 254, not 255.
    const Sample samples[] = {
        {0, 0, 0},        {0.001, 0, 8},    {0.00174, 0, 14}, {0.01, 2, 31},
        {0.1, 25, 89},    {0.18, 45, 117},  {0.5, 127, 186},  {0.9, 229, 243},
        {0.99, 252, 253}, {1, 255, 254},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.c);
        Levels lin = convert(s.c, s.c, s.c, 0);
        Levels gam = convert(s.c, s.c, s.c, 1);
        EXPECT_EQ(lin.r, s.linear);
        EXPECT_EQ(lin.b, s.linear);
        EXPECT_EQ(gam.r, s.gamma);
        EXPECT_EQ(gam.g, s.gamma);
    }
}

TEST(Colour, GammaToeMeetsRootAtTheJoin)
{
    double above = std::nextafter(0.00174, 1.0);
    EXPECT_EQ(convert(0.00174, 0, 0, 1).r, 14);  // bound itself takes the toe
    EXPECT_EQ(convert(above, 0, 0, 1).r, 14);    // next double takes the root
    // The curve never falls; above the toe it stays within one level of
    // c^(1/2.2), below it the straight toe stays under the root.
    int last = 0;
    for (int i = 0; i <= 100000; i++) {
        double c = i / 100000.0;
        int level = convert(c, 0, 0, 1).r;
        ASSERT_GE(level, last) << c;
        int ideal = (int)(std::pow(c, 1 / 2.2) * 255.0);
        if (c > 0.00174)
            ASSERT_LE(std::abs(level - ideal), 1) << c;
        else
            ASSERT_LE(level, ideal) << c;
        last = level;
    }
}

TEST(Colour, ChannelsAreIndependentAndClamped)
{
    Levels lin = convert(1, 0.5, 0, 0);
    Levels gam = convert(1, 0.5, 0, 1);
    EXPECT_EQ((std::array<int, 3>{lin.r, lin.g, lin.b}), (std::array<int, 3>{255, 127, 0}));
    EXPECT_EQ((std::array<int, 3>{gam.r, gam.g, gam.b}), (std::array<int, 3>{254, 186, 0}));
    for (int gamma : {0, 1}) {
        // Values below 0 clamp to level 0 and values above 1 to the top level, which is 255 linear
        // but 254 with gamma, as for 1 itself.
        Levels out = convert(-0.5, 1.5, 1.0000001, gamma);
        EXPECT_EQ(out.r, 0) << gamma;
        EXPECT_EQ(out.g, 255) << gamma;
        EXPECT_EQ(out.b, gamma ? 254 : 255) << gamma;
        EXPECT_EQ(convert(-1e300, -0.0, 0, gamma).r, 0) << gamma;
    }
}

}  // namespace
