// The range that best separates an object's picked pixels from the
// background's: against a plain search over every range that can tell the
// picked colours apart, on fixtures whose answer is known by construction,
// and its figures against a direct count.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "colour/conversion.h"
#include "colour/grid_search.h"
#include "colour/separate.h"

namespace {

uint32_t rgb_of(double h, double s, double v)
{
    double r, g, b;
    hsv_to_rgb(h, s / 100.0, v / 100.0, &r, &g, &b);
    auto level = [](double c) { return uint32_t(std::lround(c * 255.0)); };
    return level(r) << 16 | level(g) << 8 | level(b);
}

PickedColour object(double h, double s, double v, uint32_t pixels = 1)
{
    return {rgb_of(h, s, v), pixels, 0};
}

PickedColour background(double h, double s, double v, uint32_t pixels = 1)
{
    return {rgb_of(h, s, v), 0, pixels};
}

// Whether the hue band a-b lies within the band of f.
bool band_within(double a, double b, const HsvRange& f)
{
    double turn = f.units == Units::kDegrees ? 360.0 : hue_steps(f.units);
    auto arc = [&](double x, double y) { return y >= x ? y - x : y + turn - x; };
    double room = arc(f.h1, f.h2);
    return arc(f.h1, a) <= room && arc(f.h1, b) <= room && arc(f.h1, a) <= arc(f.h1, b);
}

// Every range whose ends lie on the half-step grid holds the same picked
// colours as one whose ends are each colour's hue, saturation or value
// rounded down or up to that grid (or 0, 360, 100); in the opencv units,
// where every value is a whole number, as one whose ends are colours' values
// (or 0 and the top). Trying all of those, each colour tested as in_range()
// tests it (in the opencv units on its 8-bit numbers), is the plain search;
// with 'within', only hue bands within its band. Returns the best figures.
PickFigures plain_search(const std::vector<PickedColour>& picks, Units units = Units::kDegrees,
                         const HsvRange* within = nullptr)
{
    const bool degrees = units == Units::kDegrees;
    std::set<double> ends[3] = {{0, hue_top(units)}, {0, level_top(units)}, {0, level_top(units)}};
    std::vector<std::array<double, 3>> hsv;
    for (const PickedColour& p : picks) {
        int r = int(p.rgb >> 16), g = int(p.rgb >> 8 & 255), b = int(p.rgb & 255);
        std::array<double, 3> x;
        if (degrees) {
            rgb_to_hsv(r, g, b, &x[0], &x[1], &x[2]);
        } else {
            int h8, s8, v8;
            rgb_to_hsv8(r, g, b, hue_steps(units), &h8, &s8, &v8);
            x = {double(h8), double(s8), double(v8)};
        }
        hsv.push_back(x);
        for (int a = 0; a < 3; a++) {
            double at = degrees && a > 0 ? 100.0 * x[a] : x[a];
            ends[a].insert(std::floor(2.0 * at) / 2.0);
            ends[a].insert(std::ceil(2.0 * at) / 2.0);
        }
    }
    auto holds = [&](const HsvRange& r, const std::array<double, 3>& x) {
        if (degrees) return in_range(r, x[0], x[1], x[2]);
        bool hue = r.h1 <= r.h2 ? x[0] >= r.h1 && x[0] <= r.h2 : x[0] >= r.h1 || x[0] <= r.h2;
        return hue && x[1] >= r.s1 && x[1] <= r.s2 && x[2] >= r.v1 && x[2] <= r.v2;
    };
    PickFigures best{0, 0, 0, 0};
    bool any = false;
    for (double h1 : ends[0])
        for (double h2 : ends[0])
            for (double s1 : ends[1])
                for (double s2 : ends[1])
                    for (double v1 : ends[2])
                        for (double v2 : ends[2]) {
                            if (s1 > s2 || v1 > v2 || (within && !band_within(h1, h2, *within))) continue;
                            HsvRange r{h1, h2, s1, s2, v1, v2, units};
                            PickFigures f{0, 0, 0, 0};
                            for (size_t i = 0; i < picks.size(); i++) {
                                bool in = holds(r, hsv[i]);
                                (in ? f.object_in : f.object_out) += picks[i].object;
                                (in ? f.background_in : f.background_out) += picks[i].background;
                            }
                            if (!any || scores_higher(f, best)) best = f, any = true;
                        }
    return best;
}

const Units kAllUnits[] = {Units::kDegrees, Units::kOpenCv, Units::kOpenCvFull};

PickFigures searched(const std::vector<PickedColour>& picks, HsvRange* range = nullptr,
                     Units units = Units::kDegrees)
{
    GridSearch g = best_grid_range(picks.data(), picks.size(), 0, units);
    EXPECT_TRUE(g.exact);
    HsvRange r = g.range;
    if (range) *range = r;
    return count_picks(r, picks.data(), picks.size());
}

bool same_score(const PickFigures& a, const PickFigures& b)
{
    return !scores_higher(a, b) && !scores_higher(b, a);
}

const HsvTolerance kTol{5, 5, 5};

TEST(Separate, KnownAnswers)
{
    struct Case {
        const char* name;
        std::vector<PickedColour> picks;
        bool wraps;  // the best range's hue band wraps through 0
        // What separate() gives: it keeps within the object's fitted range,
        // where a band between two object hues cannot leave out a background
        // hue between them.
        const char* figures;
    };
    const Case cases[] = {
        // Reds either side of 0 against orange and magenta: only a band through 0 holds them all and neither.
        {"band through red",
         {object(350, 80, 80, 5), object(8, 80, 80, 7), object(2, 70, 90, 3), background(25, 80, 80, 9),
          background(320, 80, 80, 4), background(180, 80, 80, 2)},
         true, "precision 100.0% recall 100.0%"},
        // One hue and saturation, apart in value: the shadowed background is left below.
        {"apart in value",
         {object(120, 60, 90, 4), object(122, 62, 80, 4), background(121, 61, 40, 10), background(120, 60, 30, 2)},
         false, "precision 100.0% recall 100.0%"},
        // The background between two object hues: a band from one to the
        // other the short way holds it, the long way holds every other hue.
        {"background between",
         {object(100, 50, 50, 3), object(140, 50, 50, 3), background(120, 50, 50, 20)},
         true, "precision 100.0% recall 50.0%"},
        // Object hues all round the circle and a background hue between two of
        // them, within the same half degree as neither: the band is all but
        // that sliver, 26-25.5. Within the object's fit (the long gap from
        // 270 to 25 degrees left out) the two pixels below it go.
        {"all but a sliver",
         {{0xff6b00, 2, 0}, {0xff6f00, 2, 0}, {0xff6d00, 0, 5}, object(90, 100, 100), object(180, 100, 100),
          object(270, 100, 100)},
         true, "precision 100.0% recall 71.4%"},
    };
    for (Units units : kAllUnits)
        for (const Case& c : cases) {
            // The sliver is narrower than one 8-bit hue step.
            if (units != Units::kDegrees && std::string(c.name) == "all but a sliver") continue;
            SCOPED_TRACE(std::string(c.name) + " in " + units_name(units));
            HsvRange r;
            PickFigures f = searched(c.picks, &r, units);
            EXPECT_EQ(f.object_out, 0u);
            EXPECT_EQ(f.background_in, 0u);
            EXPECT_EQ(r.h1 > r.h2, c.wraps) << r.h1 << "-" << r.h2;
            if (units != Units::kDegrees)
                for (double end : {r.h1, r.h2, r.s1, r.s2, r.v1, r.v2}) EXPECT_EQ(end, std::floor(end));
            Separation s = separate(c.picks.data(), c.picks.size(), units == Units::kDegrees ? kTol
                                                                   : default_tolerance(units), units);
            EXPECT_TRUE(s.separates);
            EXPECT_EQ(figures_text(s.figures), c.figures);
        }
}

// The range stays within the object's fitted range, where no object pixel
// lies. An object whose hues run from red to orange (8-40 degrees) and a
// table whose hues lie between them: a band the long way round the circle,
// over blues and greens no pick has, leaves the table out. Where the table
// is paler, a range over the object's own hues cut by saturation does as
// well, and is the one given; where it is not, the range given keeps within
// the fit all the same and lets some of the object go.
TEST(Separate, TheRangeStaysWithinTheObjectsFit)
{
    struct Case {
        const char* name;
        double table_saturation;
        const char* figures;
    };
    const Case cases[] = {
        {"a tie: the paler table", 30, "precision 100.0% recall 100.0%"},
        {"the table as saturated", 80, "precision 100.0% recall 70.0%"},
    };
    for (const Case& c : cases) {
        double ts = c.table_saturation;
        std::vector<PickedColour> picks = {object(8, 80, 60, 40),      object(14, 85, 70, 30),
                                           object(34, 75, 65, 20),     object(40, 90, 75, 10),
                                           background(20, ts, 60, 50), background(28, ts + 5, 70, 50),
                                           background(24, ts - 5, 65, 30)};
        for (Units units : kAllUnits) {
            SCOPED_TRACE(std::string(c.name) + " in " + units_name(units));
            HsvTolerance tol = units == Units::kDegrees ? kTol : default_tolerance(units);
            Separation s = separate(picks.data(), picks.size(), tol, units);
            EXPECT_EQ(figures_text(s.figures), c.figures) << s.text;
            std::vector<uint32_t> colours;
            for (const PickedColour& p : picks)
                if (p.object) colours.push_back(p.rgb);
            HsvRange fit;
            std::string error;
            ASSERT_TRUE(parse_range(range_text(fit_range(colours.data(), colours.size(), tol, units)), units, &fit,
                                    &error));
            ASSERT_LE(fit.h1, fit.h2) << "the object's fit does not wrap here";
            // Within: the band does not wrap, and its ends lie in the fit's.
            EXPECT_LE(s.range.h1, s.range.h2) << s.text;
            EXPECT_GE(s.range.h1, fit.h1) << s.text;
            EXPECT_LE(s.range.h2, fit.h2) << s.text;
            EXPECT_GE(s.range.s1, fit.s1) << s.text;
            EXPECT_LE(s.range.v2, fit.v2) << s.text;
        }
    }
}

TEST(Separate, RandomPicksScoreAsThePlainSearch)
{
    std::mt19937 rng(21);
    for (int trial = 0; trial < 60; trial++) {
        // Colours near one another, so that ranges must choose; some near red.
        double h0 = trial % 3 == 0 ? 355 : std::uniform_real_distribution<double>(0, 360)(rng);
        std::vector<PickedColour> picks;
        int n = 3 + int(rng() % 4);
        for (int i = 0; i < n; i++) {
            double h = std::fmod(h0 + std::uniform_real_distribution<double>(0, 30)(rng), 360.0);
            double s = std::uniform_real_distribution<double>(30, 100)(rng);
            double v = std::uniform_real_distribution<double>(30, 100)(rng);
            uint32_t k = 1 + rng() % 9;
            picks.push_back(i == 0 || rng() % 2 ? object(h, s, v, k) : background(h, s, v, k));
        }
        for (Units units : kAllUnits) {
            SCOPED_TRACE(std::to_string(trial) + " in " + units_name(units));
            PickFigures mine = searched(picks, nullptr, units), plain = plain_search(picks, units);
            EXPECT_TRUE(same_score(mine, plain)) << mine.object_in << "/" << mine.background_in << " against "
                                                 << plain.object_in << "/" << plain.background_in;
            // What a user is given: the best of the ranges within the object's fit.
            HsvTolerance tol = units == Units::kDegrees ? kTol : default_tolerance(units);
            std::vector<uint32_t> colours;
            for (const PickedColour& p : picks)
                if (p.object) colours.push_back(p.rgb);
            HsvRange fit;
            std::string error;
            parse_range(range_text(fit_range(colours.data(), colours.size(), tol, units)), units, &fit, &error);
            Separation given = separate(picks.data(), picks.size(), tol, units);
            PickFigures within = plain_search(picks, units, &fit);
            EXPECT_TRUE(band_within(given.range.h1, given.range.h2, fit)) << given.text;
            EXPECT_FALSE(scores_higher(within, given.figures)) << given.text;
        }
    }
}

// Stopped early, the search still keeps a bound that no range passes.
TEST(Separate, StoppedSearchKeepsItsBound)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> spread(0, 1);
    std::vector<PickedColour> picks;
    for (int i = 0; i < 300; i++) {
        bool obj = i % 2 == 0;
        picks.push_back({rgb_of(std::fmod(360 + (obj ? 355 : 12) + 8 * spread(rng), 360.0),
                                std::clamp(70 + 10 * spread(rng), 0.0, 100.0), std::clamp(60 + 15 * spread(rng), 0.0, 100.0)),
                         obj ? 1u : 0u, obj ? 0u : 1u});
    }
    GridSearch whole = best_grid_range(picks.data(), picks.size());
    ASSERT_TRUE(whole.exact);
    PickFigures best = count_picks(whole.range, picks.data(), picks.size());
    double best_f1 = 2.0 * best.object_in / double(2 * best.object_in + best.background_in + best.object_out);
    EXPECT_DOUBLE_EQ(whole.bound, best_f1);
    for (uint64_t allowed : {1000, 20000, 200000}) {
        SCOPED_TRACE(allowed);
        GridSearch part = best_grid_range(picks.data(), picks.size(), allowed);
        if (allowed == 1000) {
            EXPECT_FALSE(part.exact);
        }
        if (part.exact) continue;
        PickFigures f = count_picks(part.range, picks.data(), picks.size());
        EXPECT_FALSE(scores_higher(f, best));
        EXPECT_GE(part.bound, best_f1);
        EXPECT_LE(part.work, whole.work);
    }
}

TEST(Separate, InseparablePicksKeepTheSmallestRangeHoldingTheObject)
{
    // The same colours, as many pixels of each kind: every range lets in as
    // much background as object.
    std::vector<PickedColour> picks;
    for (double h : {10.0, 40.0, 70.0}) {
        PickedColour p = object(h, 70, 70, 3);
        p.background = 3;
        picks.push_back(p);
    }
    Separation s = separate(picks.data(), picks.size(), kTol);
    EXPECT_FALSE(s.separates);
    std::vector<uint32_t> colours;
    for (const PickedColour& p : picks) colours.push_back(p.rgb);
    EXPECT_EQ(s.text, range_text(fit_range(colours.data(), colours.size(), kTol)));
    EXPECT_EQ(figures_text(s.figures), "precision 50.0% recall 100.0%");
}

TEST(Separate, FiguresAreCountedOnTheRange)
{
    std::vector<PickedColour> picks = {object(10, 50, 50, 3), object(200, 50, 50, 1), background(20, 50, 50, 1),
                                       background(300, 50, 50, 6)};
    PickFigures f = count_picks(HsvRange{0, 30, 0, 100, 0, 100}, picks.data(), picks.size());
    EXPECT_EQ(f.object_in, 3u);
    EXPECT_EQ(f.object_out, 1u);
    EXPECT_EQ(f.background_in, 1u);
    EXPECT_EQ(f.background_out, 6u);
    EXPECT_EQ(figures_text(f), "precision 75.0% recall 75.0%");
}

}  // namespace
