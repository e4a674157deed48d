// Fitting a range to picked colours, the range written back as text, and the
// range as OpenCV's 8-bit bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour/conversion.h"
#include "colour/fit.h"
#include "colour/opencv.h"
#include "colour/range.h"

namespace {

bool holds(const HsvRange& r, uint32_t rgb)
{
    double h, s, v;
    rgb_to_hsv(int(rgb >> 16), int(rgb >> 8 & 255), int(rgb & 255), &h, &s, &v);
    return in_range(r, h, s, v);
}

// The range as a user gets it back: fitted, written, read again.
HsvRange round_trip(const std::vector<uint32_t>& picks, const HsvTolerance& tol, std::string* text)
{
    *text = range_text(fit_range(picks.data(), picks.size(), tol));
    HsvRange r;
    std::string error;
    EXPECT_TRUE(parse_range(*text, &r, &error)) << *text << ": " << error;
    return r;
}

TEST(Fit, EveryPickIsInsideTheRangeAsWritten)
{
    std::mt19937 rng(7);
    // Colours anywhere; reds and magentas, whose hues straddle 0; greys, whose
    // hue is 0; and colours near one another, for the narrowest ranges.
    auto any = [&] { return uint32_t(rng() & 0xffffff); };
    auto reddish = [&] {
        int top = 1 + int(rng() % 255), low = int(rng() % (top + 1));
        int mid = int(rng() % (top / 4 + 1));
        return rng() % 2 ? uint32_t(top << 16 | mid << 8 | low) : uint32_t(top << 16 | low << 8 | mid);
    };
    auto grey = [&] {
        uint32_t l = rng() & 255;
        return l << 16 | l << 8 | l;
    };
    const HsvTolerance tolerances[] = {{0, 0, 0}, {5, 5, 5}, {0.5, 0.01, 0.3}, {170, 40, 40}, {180, 0, 0}};
    for (int trial = 0; trial < 4000; trial++) {
        std::vector<uint32_t> picks;
        int n = 1 + int(rng() % 6);
        int kind = trial % 4;
        for (int i = 0; i < n; i++) {
            int k = kind == 3 ? int(rng() % 3) : kind;
            picks.push_back(k == 0 ? any() : k == 1 ? reddish() : grey());
        }
        const HsvTolerance& tol = tolerances[trial % 5];
        std::string text;
        HsvRange r = round_trip(picks, tol, &text);
        for (uint32_t c : picks) ASSERT_TRUE(holds(r, c)) << text << " leaves out #" << std::hex << c;
    }
}

TEST(Fit, SmallestRangeOfKnownColours)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> picks;
        HsvTolerance tol;
        const char* text;
    };
    // Hues, saturations and values worked out by hand from the RGB levels.
    const Case cases[] = {
        {"one red", {0xff0000}, {0, 0, 0}, "0-0,100-100,100-100"},
        {"red and yellow", {0xff0000, 0xffff00}, {0, 0, 0}, "0-60,100-100,100-100"},
        // 330 and 30 degrees: the arc through red is 60 wide, the other 300.
        {"pink and orange, through red", {0xff0080, 0xff8000}, {0, 0, 0}, "329.88-30.12,100-100,100-100"},
        // A grey has hue 0: from blue (240) the short way to 0 is through magenta.
        {"grey and blue", {0x808080, 0x0000ff}, {0, 0, 0}, "240-0,0-100,50.19-100"},
        {"one red widened", {0xff0000}, {5, 5, 5}, "355-5,95-100,95-100"},
        {"widened to the whole circle", {0xff0000, 0x00ffff}, {90, 0, 0}, "0-360,100-100,100-100"},
        {"widened past 100 and 0", {0x000000, 0xffffff}, {0, 10, 10}, "0-0,0-10,0-100"},
        // Green at 120 widened by 240 reaches round to itself.
        {"hue band of exactly 360", {0x00ff00}, {180, 0, 0}, "0-360,100-100,100-100"},
    };
    for (const Case& c : cases) {
        HsvRange r = fit_range(c.picks.data(), c.picks.size(), c.tol);
        EXPECT_EQ(range_text(r), c.text) << c.name;
    }
}

TEST(Fit, TextRoundsOutward)
{
    struct Case {
        HsvRange r;
        const char* text;
    };
    const Case cases[] = {
        {{10.004, 20.001, 33.333, 66.666, 0.001, 99.999}, "10-20.01,33.33-66.67,0-100"},
        {{0, 360, 0, 100, 0, 100}, "0-360,0-100,0-100"},
        {{359.999, 0.001, 50, 50, 12.5, 12.5}, "359.99-0.01,50-50,12.5-12.5"},
        // A band through red so wide that outward rounding closes it: every hue.
        {{10.004, 10.001, 0, 100, 0, 100}, "0-360,0-100,0-100"},
    };
    for (const Case& c : cases) EXPECT_EQ(range_text(c.r), c.text);
}

// A range read from text in hundredths is written as that text, every
// hundredth of the hue circle and of the percent scale as either end:
// 0.58 * 100 falls just short of 58, which once wrote 0.57.
TEST(Fit, TextReadsBackAsWritten)
{
    for (int k = 0; k <= 36000; k++) {
        char h[16], p[16];
        snprintf(h, sizeof h, "%d.%02d", k / 100, k % 100);
        snprintf(p, sizeof p, "%d.%02d", k % 10001 / 100, k % 10001 % 100);
        std::string text = std::string(h) + "-" + h + "," + p + "-" + p + ",0-100";
        HsvRange r;
        std::string error;
        ASSERT_TRUE(parse_range(text, &r, &error)) << text;
        HsvRange again;
        ASSERT_TRUE(parse_range(range_text(r), &again, &error));
        ASSERT_TRUE(same_range(again, r)) << text << " written as " << range_text(r);
    }
}

TEST(Fit, Tolerance)
{
    struct Case {
        const char* text;
        bool ok;
        HsvTolerance t;
    };
    const Case cases[] = {
        {"5,5,5", true, {5, 5, 5}},
        {" 0 , 0.5 , 10 ", true, {0, 0.5, 10}},
        {"360,100,100", true, {360, 100, 100}},
        {"361,0,0", false, {}},
        {"0,100.5,0", false, {}},
        {"-1,0,0", false, {}},
        {"5,5", false, {}},
        {"5,5,5,5", false, {}},
        {"5,,5", false, {}},
        {"a,b,c", false, {}},
        {"1.2.3,0,0", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        HsvTolerance t{-1, -1, -1};
        std::string error;
        ASSERT_EQ(parse_tolerance(c.text, &t, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.h, c.t.h);
            EXPECT_EQ(t.s, c.t.s);
            EXPECT_EQ(t.v, c.t.v);
        } else {
            EXPECT_NE(error.find("not a tolerance"), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

TEST(OpenCvBounds, Boxes)
{
    struct Case {
        HsvRange r;
        std::vector<Bounds8> boxes;
    };
    const Case cases[] = {
        // S: 127.5 rounds up; V: level 64 is the first at or above 25 %.
        {{340, 20, 50, 100, 25, 100}, {{{170, 128, 64}, {179, 255, 255}}, {{0, 128, 64}, {10, 255, 255}}}},
        {{0, 360, 0, 100, 0, 100}, {{{0, 0, 0}, {179, 255, 255}}}},
        {{31, 89, 10.2, 20.2, 40, 60}, {{{16, 27, 102}, {44, 51, 153}}}},
        // A lower hue bound that rounds up to 180 is 0: only the band from 0 is left.
        {{359.5, 4, 0, 100, 0, 100}, {{{0, 0, 0}, {2, 255, 255}}}},
        // No 8-bit value is 50 % exactly: a box that holds nothing.
        {{0, 360, 0, 100, 50, 50}, {{{0, 0, 255}, {179, 255, 0}}}},
    };
    for (const Case& c : cases) {
        Bounds8 box[2];
        int n = opencv_bounds(c.r, box);
        ASSERT_EQ(n, int(c.boxes.size()));
        for (int i = 0; i < n; i++)
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(box[i].lo[k], c.boxes[i].lo[k]) << "box " << i << " channel " << k;
                EXPECT_EQ(box[i].hi[k], c.boxes[i].hi[k]) << "box " << i << " channel " << k;
            }
    }
}

// V is the largest level exactly, so its bounds select exactly the levels in range.
TEST(OpenCvBounds, ValueBoundsAreExact)
{
    for (double v1 = 0; v1 <= 100; v1 += 0.37)
        for (double v2 : {v1, v1 + 0.4, v1 + 13.1, 100.0}) {
            if (v2 > 100) continue;
            Bounds8 box[2];
            opencv_bounds({0, 360, 0, 100, v1, v2}, box);
            for (int m = 0; m < 256; m++) {
                double vp = (m / 255.0) * 100.0;
                EXPECT_EQ(m >= box[0].lo[2] && m <= box[0].hi[2], vp >= v1 && vp <= v2) << v1 << " " << v2 << " " << m;
            }
        }
}

}  // namespace

namespace {

// In the opencv units: every pick inside, and no end can move one step
// inward without leaving one out; the hue band is the shortest arc over the
// picks' steps round the 180- or 256-step circle.
TEST(FitOpenCv, SmallestWholeRangeHoldingThePicks)
{
    std::mt19937 rng(11);
    for (Units units : {Units::kOpenCv, Units::kOpenCvFull}) {
        const int steps = hue_steps(units);
        for (int trial = 0; trial < 200; trial++) {
            std::vector<uint32_t> picks;
            uint32_t base = rng() & 0xffffff;
            int n = 1 + int(rng() % 6);
            for (int i = 0; i < n; i++) {
                // Near a base colour, or near red, where hue bands wrap.
                uint32_t c = trial % 3 ? base ^ (rng() & 0x0f0f0f) : (0xf00000 | (rng() & 0x0f000f));
                picks.push_back(c);
            }
            SCOPED_TRACE(std::string(units_name(units)) + " trial " + std::to_string(trial));
            HsvRange r = fit_range(picks.data(), picks.size(), {0, 0, 0}, units);
            EXPECT_EQ(r.units, units);
            std::string error;
            HsvRange back;
            ASSERT_TRUE(parse_range(range_text(r), units, &back, &error)) << error;
            for (uint32_t c : picks) EXPECT_TRUE(colour_in_range(back, c)) << std::hex << c;
            std::vector<int> hues;
            for (uint32_t c : picks) {
                int h, s, v;
                rgb_to_hsv8(int(c >> 16), int(c >> 8 & 255), int(c & 255), steps, &h, &s, &v);
                hues.push_back(h);
            }
            auto any_left_out = [&](HsvRange x) {
                for (uint32_t c : picks)
                    if (!colour_in_range(x, c)) return true;
                return false;
            };
            HsvRange in = back;
            in.s1 += 1;
            EXPECT_TRUE(in.s1 > in.s2 || any_left_out(in));
            in = back, in.v2 -= 1;
            EXPECT_TRUE(in.v2 < in.v1 || any_left_out(in));
            // The band's length in steps: no shorter band holds every hue.
            int length = (int(back.h2) - int(back.h1) + steps) % steps + 1;
            for (int a = 0; a < steps; a++)
                for (int len = 1; len < length; len++) {
                    bool all = true;
                    for (int h : hues) all = all && (h - a + steps) % steps < len;
                    EXPECT_FALSE(all) << "a band of " << len << " steps from " << a << " holds them, not " << length;
                    if (all) break;
                }
        }
    }
}

TEST(FitOpenCv, ToleranceInWholeSteps)
{
    std::vector<uint32_t> red = {0xff0000};  // H 0, S 255, V 255
    HsvRange r = fit_range(red.data(), red.size(), {3, 13, 13}, Units::kOpenCv);
    EXPECT_EQ(range_text(r), "177-3,242-255,242-255");
    r = fit_range(red.data(), red.size(), default_tolerance(Units::kOpenCvFull), Units::kOpenCvFull);
    EXPECT_EQ(range_text(r), "252-4,242-255,242-255");
    // A band widened past the whole circle holds every hue.
    std::vector<uint32_t> apart = {0xff0000, 0x00ffff};
    EXPECT_EQ(range_text(fit_range(apart.data(), apart.size(), {45, 0, 0}, Units::kOpenCv)), "0-179,255-255,255-255");
}

}  // namespace
