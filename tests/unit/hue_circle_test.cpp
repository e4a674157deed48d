// The hue circle's rules: bands through red, arcs, and the widest gap with
// the order its ties go in.
#include <gtest/gtest.h>

#include <vector>

#include "colour/hue_circle.h"

TEST(HueCircle, BandsWrapThroughRed)
{
    struct Case {
        double h, h1, h2;
        bool in;
    } cases[] = {
        {10, 0, 20, true},    {0, 0, 20, true},     {20, 0, 20, true},   {20.001, 0, 20, false},
        {350, 340, 20, true}, {0, 340, 20, true},   {20, 340, 20, true}, {200, 340, 20, false},
        {30, 30, 30, true},   {29.9, 30, 30, false}, {359.9, 0, 360, true},
    };
    for (const Case& c : cases) EXPECT_EQ(in_hue_band(c.h, c.h1, c.h2), c.in) << c.h << " in " << c.h1 << "-" << c.h2;
}

TEST(HueCircle, ArcsGoUpThroughRed)
{
    EXPECT_EQ(hue_arc(10, 30, 360), 20);
    EXPECT_EQ(hue_arc(350, 10, 360), 20);
    EXPECT_EQ(hue_arc(170, 5, 180), 15);
    EXPECT_EQ(hue_arc(40, 40, 360), 0);
}

// Groups of hues, each lo..hi, in order round a circle; the index of the
// group after the widest gap, looking from gap 0 (through red) and from gap 1.
TEST(HueCircle, WidestGapAndItsTies)
{
    struct Case {
        std::vector<double> lo, hi;
        double turn;
        size_t from0, from1;
    } cases[] = {
        {{100}, {100}, 360, 0, 0},                       // one hue: the whole circle is the gap
        {{10, 20, 350}, {10, 20, 350}, 360, 2, 2},       // the widest gap is 20..350: the band runs through red
        {{10, 200}, {10, 200}, 360, 1, 1},               // 10..200 is 190 wide, 200..10 through red 170
        {{0, 90, 180, 270}, {0, 90, 180, 270}, 360, 0, 1},  // four equal gaps: the first looked at wins
        {{0, 90}, {45, 135}, 360, 0, 0},                 // groups' ends bound the gaps: 135..360 through red
        {{0, 60, 120}, {0, 60, 120}, 180, 0, 1},         // the opencv circle of 180 steps, all gaps 60
    };
    for (const Case& c : cases) {
        size_t n = c.lo.size();
        EXPECT_EQ(widest_gap(c.lo.data(), c.hi.data(), n, c.turn), c.from0) << c.lo[0] << ", " << n << " groups";
        EXPECT_EQ(widest_gap(c.lo.data(), c.hi.data(), n, c.turn, 1), c.from1) << c.lo[0] << ", " << n << " groups";
    }
}
