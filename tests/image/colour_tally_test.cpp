// A picture's colours with their pixel counts, held against a direct count of
// the picture's pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "colour/conversion.h"
#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "image/range_count.h"
#include "test_images.h"

namespace {

// A photo-like picture with a band of one colour (more than 256 pixels of it,
// so its count wraps the tally's byte counts several times), a colour with
// exactly 512 pixels, transparent pixels of any colour, and other alphas.
std::vector<uint8_t> fixture(int width, int height)
{
    std::vector<uint8_t> rgb = photo(width, height, 3), rgba;
    for (int i = 0; i < width * height; i++) {
        uint8_t a = 255;
        if (i % 7 == 0) a = 0;
        if (i % 11 == 0) a = 1;
        rgba.insert(rgba.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], a});
    }
    for (int i = 0; i < 3000; i++) memcpy(&rgba[4 * size_t(i)], "\xc8\x1e\x28\xff", 4);
    for (int i = 3000; i < 3512; i++) memcpy(&rgba[4 * size_t(i)], "\x00\x00\x00\xff", 4);
    return rgba;
}

void tally_rows(const std::vector<uint8_t>& rgba, int width, int height, ColourTally* t)
{
    t->clear();
    for (int y = 0; y < height; y++) t->add_row(&rgba[size_t(y) * width * 4], width);
    t->finish();
}

// Colour -> pixels, counted pixel by pixel, alpha 0 left out.
std::map<uint32_t, uint32_t> direct(const std::vector<uint8_t>& rgba)
{
    std::map<uint32_t, uint32_t> n;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i + 3] != 0) n[uint32_t(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]]++;
    return n;
}

TEST(ColourTally, CountsEveryColourAsTheDirectCount)
{
    const int w = 300, h = 200;
    std::vector<uint8_t> rgba = fixture(w, h);
    std::map<uint32_t, uint32_t> want = direct(rgba);
    ColourTally t;
    // Twice over the same object: the second picture must not see the first's counts.
    std::vector<uint8_t> other(size_t(w) * 4 * 3, 0x7f);
    tally_rows(other, w, 3, &t);
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t.pixels(), uint64_t(w) * 3);
    tally_rows(rgba, w, h, &t);

    ASSERT_EQ(t.size(), want.size());
    uint64_t sum = 0;
    size_t k = 0;
    for (const auto& [rgb, n] : want) {
        ASSERT_EQ(t.rgb()[k], rgb) << k;
        ASSERT_EQ(t.count()[k], n) << std::hex << rgb;
        sum += n;
        k++;
    }
    EXPECT_EQ(t.pixels(), sum);
    EXPECT_EQ(want[0xc81e28], 3000u);
}

TEST(ColourTally, PixelsInRangesAsTheDirectCount)
{
    const int w = 300, h = 200;
    std::vector<uint8_t> rgba = fixture(w, h);
    ColourTally t;
    RangeCount count(t);
    // Another picture's values kept first: the ranges below must see only the
    // picture read after it.
    std::vector<uint8_t> other(rgba.rbegin(), rgba.rend());
    tally_rows(other, w, h, &t);
    count.keep_values();
    count.pixels_in({0, 360, 0, 100, 0, 100}, nullptr);
    tally_rows(rgba, w, h, &t);
    const HsvRange ranges[] = {
        {340, 20, 50, 100, 25, 100}, {0, 360, 0, 100, 0, 100}, {90, 150, 0, 40, 0, 100},
        {0, 0, 0, 0, 0, 0},  // black only
        {200, 100, 10, 90, 30, 70},
    };
    // Each colour converted, and then from the kept values.
    for (int kept = 0; kept < 2; kept++) {
        if (kept) count.keep_values();
        SCOPED_TRACE(kept ? "values kept" : "converted");
        for (const HsvRange& r : ranges) {
            uint64_t want = 0;
            std::map<uint32_t, bool> in;
            for (size_t i = 0; i < rgba.size(); i += 4) {
                if (rgba[i + 3] == 0) continue;
                double hh, s, v;
                rgb_to_hsv(rgba[i], rgba[i + 1], rgba[i + 2], &hh, &s, &v);
                bool inside = in_range(r, hh, s, v);
                want += inside;
                in[uint32_t(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]] = inside;
            }
            ColourSet inside;
            inside.insert(0x123456);  // cleared first
            EXPECT_EQ(count.pixels_in(r, &inside), want);
            EXPECT_EQ(count.pixels_in(r, nullptr), want);
            uint32_t n = 0;
            for (const auto& [rgb, is] : in) {
                EXPECT_EQ(inside.test(rgb), is) << std::hex << rgb;
                n += is;
            }
            EXPECT_EQ(inside.count(), n);
        }
    }
}

// A slider's steps: ranges one end apart count and mark 'inside' as a whole
// pass does, in every unit, through bands that wrap and ends that jump, and
// after the set was cleared by someone else.
TEST(ColourTally, StepsOfOneEndCountAsAWholePass)
{
    const int w = 300, h = 200;
    std::vector<uint8_t> rgba = fixture(w, h);
    ColourTally t, whole;
    RangeCount count(t), whole_count(whole);
    tally_rows(rgba, w, h, &t);
    tally_rows(rgba, w, h, &whole);
    count.keep_values();
    whole_count.keep_values();
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (Units u : {Units::kDegrees, Units::kOpenCv, Units::kOpenCvFull}) {
        SCOPED_TRACE(units_name(u));
        const double top[3] = {hue_top(u), level_top(u), level_top(u)};
        const double unit = u == Units::kDegrees ? 0.5 : 1.0;
        double end[6] = {0.3 * top[0], 0.6 * top[0], 0.2 * top[1], 0.9 * top[1], 0.1 * top[2], top[2]}, previous[6];
        ColourSet inside, fresh;
        std::vector<bool> was(t.size(), false);
        uint64_t serial = 0;
        const std::vector<uint32_t>* none;
        count.last_changes(&none, &serial);
        int steps = 0;
        for (int i = 0; i < 600; i++) {
            int e = next(6), kind = next(20);
            double max = top[e / 2];
            if (kind == 0) {
                end[e] = next(int(max / unit) + 1) * unit;  // a jump
            } else if (kind == 1) {
                std::swap(end[0], end[1]);  // the band turns through red, or back
            } else if (kind == 2) {
                inside.clear();  // someone else's use of the set
            } else {
                end[e] = std::min(max, std::max(0.0, end[e] + (next(2) ? unit : -unit) * (1 + next(3))));
            }
            HsvRange r = {end[0], end[1], end[2], end[3], end[4], end[5], u};
            bool same = i > 0 && kind != 2 && std::equal(end, end + 6, previous);
            std::copy(end, end + 6, previous);
            fresh.clear();
            uint64_t want = whole_count.pixels_in(r, &fresh);
            ASSERT_EQ(count.pixels_in(r, &inside), want) << i;
            ASSERT_EQ(inside.count(), fresh.count()) << i;
            for (size_t k = 0; k < t.size(); k++) ASSERT_EQ(inside.test(t.rgb()[k]), fresh.test(t.rgb()[k])) << i;
            // A step says which colours it changed: exactly those that changed sides.
            const std::vector<uint32_t>* changed;
            uint64_t now;
            if (count.last_changes(&changed, &now) && now != serial) {
                steps++;
                std::vector<bool> moved(t.size(), false);
                for (uint32_t k : *changed) moved[k] = true;
                for (size_t k = 0; k < t.size(); k++) ASSERT_EQ(moved[k], was[k] != fresh.test(t.rgb()[k])) << i;
            }
            // A range no different from the last is nothing new to follow.
            EXPECT_EQ(now, serial + (same ? 0 : 1)) << i;
            serial = now;
            for (size_t k = 0; k < t.size(); k++) was[k] = fresh.test(t.rgb()[k]);
        }
        EXPECT_GT(steps, 300) << "most ranges were a step from the last";
    }
}

TEST(ColourTally, EmptyAndTransparentPictures)
{
    ColourTally t;
    t.clear();
    t.finish();
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.pixels(), 0u);
    std::vector<uint8_t> clear_row(4 * 1000, 0);
    for (int y = 0; y < 300; y++) t.add_row(clear_row.data(), 1000);
    t.finish();
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.pixels(), 0u);
    EXPECT_EQ(RangeCount(t).pixels_in({0, 360, 0, 100, 0, 100}, nullptr), 0u);
}

}  // namespace
