#include "image/range_count.h"

#include <algorithm>

#include "colour/conversion.h"
#include "colour/hue_circle.h"
#include "image/colour_set.h"

namespace {

// Saturation and value depend on a colour's largest and smallest level
// alone: of every pair, S and V as rgb_to_hsv() itself gives them, so that
// a test on them is the very test in_range() makes.
struct LevelValues {
    double s[256][256], v[256];
    LevelValues()
    {
        double h;
        for (int hi = 0; hi < 256; hi++)
            for (int lo = 0; lo <= hi; lo++) rgb_to_hsv(hi, lo, lo, &h, &s[hi][lo], &v[hi]);
    }
};

const LevelValues& level_values()
{
    static const LevelValues values;  // made on first use: 0.5 MiB
    return values;
}

// The same for OpenCV's 8-bit saturation of every pair (its value is the
// largest level itself).
struct Saturations8 {
    uint8_t s[256][256];
    Saturations8()
    {
        for (int hi = 0; hi < 256; hi++)
            for (int lo = 0; lo <= hi; lo++) s[hi][lo] = uint8_t(saturation8(hi, lo));
    }
};

const Saturations8& saturations8()
{
    static const Saturations8 table;  // made on first use: 64 KiB
    return table;
}

// The pixels of the kept colours whose hue (as kept, in the range's units)
// lies in h1..h2 (through red where wrap) and whose levels' entry of sv_in
// is 1. The count takes no branch on the outcome, so that a range cutting
// through neighbouring colours costs little more than any other.
template <typename Hue, typename Bound>
uint64_t count_kept(const Hue* hue, Bound h1, Bound h2, bool wrap, const uint8_t* sv_in, const uint16_t* levels,
                    const uint32_t* count, const uint32_t* rgb, size_t n, ColourSet* inside)
{
    uint64_t pixels = 0;
    for (size_t k = 0; k < n; k++) {
        Bound h = hue[k];
        uint32_t from = h >= h1, to = h <= h2;
        uint32_t in = (wrap ? from | to : from & to) & sv_in[levels[k]];
        pixels += count[k] & (0u - in);
        if (inside && in) inside->insert(rgb[k]);
    }
    return pixels;
}

}  // namespace

// What is kept holds for the colours the tally had: another picture drops it.
void RangeCount::follow_tally()
{
    if (generation_ == tally_.generation()) return;
    generation_ = tally_.generation();
    drop(false);
}

void RangeCount::drop(bool memory)
{
    values_kept_ = false;
    hue8_steps_ = 0;
    last_valid_ = false;
    for (int a = 0; a < 3; a++) {
        order_[a].clear();
        start_[a].clear();
        if (memory) std::vector<uint32_t>().swap(order_[a]), std::vector<uint32_t>().swap(start_[a]);
    }
    if (memory) {
        std::vector<double>().swap(hue_);
        std::vector<uint16_t>().swap(levels_);
        std::vector<uint8_t>().swap(hue8_);
    }
}

void RangeCount::forget()
{
    drop(true);
}

void RangeCount::keep_values()
{
    follow_tally();
    if (values_kept_) return;
    level_values();
    hue_.resize(tally_.size());
    levels_.resize(tally_.size());
    for (size_t k = 0; k < tally_.size(); k++) {
        int r = int(tally_.rgb()[k] >> 16), g = int(tally_.rgb()[k] >> 8 & 255), b = int(tally_.rgb()[k] & 255);
        double s, v;
        rgb_to_hsv(r, g, b, &hue_[k], &s, &v);
        int hi = r > g ? (r > b ? r : b) : (g > b ? g : b), lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
        levels_[k] = uint16_t(hi << 8 | lo);
    }
    values_kept_ = true;
}

// With the values kept, a range is in_range()'s test split in two: S and V
// looked up by the colour's levels in a table made for the range (its
// 32,896 pairs), and the hue compared. Without them, each colour is
// converted, which for a single range costs less than keeping them.
uint64_t RangeCount::pixels_in(const HsvRange& r, ColourSet* inside)
{
    follow_tally();
    uint64_t n = 0;
    // The last range again: its count, and 'inside' as it is (nothing
    // changes, so this is no new range to follow). The page asks this of
    // the picture on show for its list, and again as its views follow.
    if (last_valid_ && same_range(r, last_) && (!inside || (inside == last_inside_ && inside->clears() == last_clears_)))
        return last_pixels_;
    if (inside) serial_++;
    stepped_ = inside && step(r, inside, &n);
    if (stepped_) return n;
    last_valid_ = false;
    if (inside) inside->clear();
    if (r.units != Units::kDegrees) {
        n = pixels_in8(r, inside);
    } else if (!values_kept_) {
        for (size_t k = 0; k < tally_.size(); k++) {
            uint32_t c = tally_.rgb()[k];
            if (!colour_in_range(r, c)) continue;
            n += tally_.count()[k];
            if (inside) inside->insert(c);
        }
        return n;
    } else {
        n = pixels_in_kept(r, inside);
    }
    if (inside && values_ready(r.units)) {
        last_ = r;
        last_inside_ = inside;
        last_clears_ = inside->clears();
        last_pixels_ = n;
        last_valid_ = true;
    }
    return n;
}

uint64_t RangeCount::pixels_in_kept(const HsvRange& r, ColourSet* inside)
{
    const LevelValues& lv = level_values();
    sv_in_.assign(1 << 16, 0);
    for (int hi = 0; hi < 256; hi++) {
        double vp = lv.v[hi] * 100.0;
        bool v_in = vp >= r.v1 && vp <= r.v2;
        for (int lo = 0; lo <= hi; lo++) {
            double sp = lv.s[hi][lo] * 100.0;
            sv_in_[hi << 8 | lo] = v_in && sp >= r.s1 && sp <= r.s2;
        }
    }
    const bool wrap = !(r.h1 <= r.h2);  // a hue band through red
    return count_kept(hue_.data(), r.h1, r.h2, wrap, sv_in_.data(), levels_.data(), tally_.count(), tally_.rgb(),
                      tally_.size(), inside);
}

// The values a step tests each colour on: in degrees those keep_values()
// keeps, in the opencv units the 8-bit hue with the levels.
bool RangeCount::values_ready(Units u) const
{
    return u == Units::kDegrees ? values_kept_ : hue8_steps_ == hue_steps(u);
}

// Colour k's hue, saturation or value (axis 0, 1, 2) in the units of the
// range's ends: degrees and percent, or whole steps.
double RangeCount::value_of(int axis, size_t k, Units u) const
{
    int hi = levels_[k] >> 8, lo = levels_[k] & 255;
    if (u == Units::kDegrees) {
        const LevelValues& lv = level_values();
        return axis == 0 ? hue_[k] : axis == 1 ? lv.s[hi][lo] * 100.0 : lv.v[hi] * 100.0;
    }
    return axis == 0 ? hue8_[k] : axis == 1 ? saturations8().s[hi][lo] : hi;
}

// Whether kept colour k lies in r: the very comparisons pixels_in() makes,
// one colour at a time.
bool RangeCount::kept_in(const HsvRange& r, size_t k) const
{
    int hi = levels_[k] >> 8, lo = levels_[k] & 255;
    if (r.units == Units::kDegrees) {
        const LevelValues& lv = level_values();
        double vp = lv.v[hi] * 100.0, sp = lv.s[hi][lo] * 100.0;
        return in_hue_band(hue_[k], r.h1, r.h2) && vp >= r.v1 && vp <= r.v2 && sp >= r.s1 && sp <= r.s2;
    }
    int s = saturations8().s[hi][lo];
    return in_hue_band(hue8_[k], int(r.h1), int(r.h2)) && hi >= int(r.v1) && hi <= int(r.v2) && s >= int(r.s1) &&
           s <= int(r.s2);
}

// From the last range to r where they differ in one end and the hue band
// wraps in both or in neither: a colour can then only change sides if its
// value on that end's axis lies between the end's two places, which the
// buckets of that axis find. Returns false (nothing done) otherwise, or
// where the step would test more than an eighth of the colours.
static double bucket_scale(Units u)
{
    return u == Units::kDegrees ? 4.0 : 1.0;  // buckets of a quarter degree or percent, or a step
}

static int bucket_count(Units u)
{
    return int(std::max(hue_top(u), level_top(u)) * bucket_scale(u)) + 2;
}

void RangeCount::make_order(int axis, Units u)
{
    if (order_units_ != u)
        for (int a = 0; a < 3; a++) start_[a].clear(), order_[a].clear();
    order_units_ = u;
    const double scale = bucket_scale(u);
    const int buckets = bucket_count(u);
    std::vector<uint32_t>& start = start_[axis];
    start.assign(size_t(buckets) + 1, 0);
    std::vector<uint32_t> at(tally_.size());
    for (size_t k = 0; k < tally_.size(); k++) {
        at[k] = uint32_t(std::min(buckets - 1, std::max(0, int(value_of(axis, k, u) * scale))));
        start[at[k] + 1]++;
    }
    for (int b = 0; b < buckets; b++) start[size_t(b) + 1] += start[size_t(b)];
    order_[axis].resize(tally_.size());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < tally_.size(); k++) order_[axis][fill[at[k]]++] = uint32_t(k);
}

void RangeCount::prepare_steps(Units u)
{
    follow_tally();
    if (!values_ready(u)) return;
    for (int axis = 0; axis < 3; axis++)
        if (start_[axis].empty() || order_units_ != u) make_order(axis, u);
}

bool RangeCount::last_changes(const std::vector<uint32_t>** colours, uint64_t* serial) const
{
    *colours = &changed_;
    *serial = serial_;
    return stepped_;
}

bool RangeCount::step(const HsvRange& r, ColourSet* inside, uint64_t* pixels)
{
    changed_.clear();
    if (!last_valid_ || inside != last_inside_ || inside->clears() != last_clears_ || r.units != last_.units ||
        !values_ready(r.units) || !(r.h1 <= r.h2) != !(last_.h1 <= last_.h2))
        return false;
    const double now[6] = {r.h1, r.h2, r.s1, r.s2, r.v1, r.v2};
    const double was[6] = {last_.h1, last_.h2, last_.s1, last_.s2, last_.v1, last_.v2};
    int moved = -1;
    for (int e = 0; e < 6; e++) {
        if (now[e] == was[e]) continue;
        if (moved >= 0) return false;
        moved = e;
    }
    if (moved < 0) return false;  // the same range: pixels_in() answers it before a step
    const int axis = moved / 2;
    const double scale = bucket_scale(r.units);
    const int buckets = bucket_count(r.units);
    if (start_[axis].empty() || order_units_ != r.units) make_order(axis, r.units);
    // One bucket either side, for a value that lands on a bucket's edge.
    double a = std::min(now[moved], was[moved]), b = std::max(now[moved], was[moved]);
    int b0 = std::max(0, int(a * scale) - 1), b1 = std::min(buckets - 1, int(b * scale) + 1);
    const std::vector<uint32_t>& start = start_[axis];
    if (start[size_t(b1) + 1] - start[size_t(b0)] > tally_.size() / 8) return false;
    int64_t n = int64_t(last_pixels_);
    for (uint32_t i = start[size_t(b0)]; i < start[size_t(b1) + 1]; i++) {
        uint32_t k = order_[axis][i];
        bool before = kept_in(last_, k), after = kept_in(r, k);
        if (before == after) continue;
        n += after ? int64_t(tally_.count()[k]) : -int64_t(tally_.count()[k]);
        changed_.push_back(k);
        if (after)
            inside->insert(tally_.rgb()[k]);
        else
            inside->erase(tally_.rgb()[k]);
    }
    last_ = r;
    last_pixels_ = uint64_t(n);
    *pixels = last_pixels_;
    return true;
}

// In the opencv units: each colour's 8-bit hue, kept for the units' steps
// until the next picture (with its levels, where keep_values() has not kept
// them: 3 bytes a colour, made as cheaply as one conversion of each);
// saturation and value are whole numbers of the levels, compared as whole
// numbers.
uint64_t RangeCount::pixels_in8(const HsvRange& r, ColourSet* inside)
{
    const int steps = hue_steps(r.units);
    if (hue8_steps_ != steps) {
        hue8_.resize(tally_.size());
        const bool levels = !values_kept_;
        if (levels) levels_.resize(tally_.size());
        for (size_t k = 0; k < tally_.size(); k++) {
            int red = int(tally_.rgb()[k] >> 16), green = int(tally_.rgb()[k] >> 8 & 255), blue = int(tally_.rgb()[k] & 255);
            int h, s, v;
            rgb_to_hsv8(red, green, blue, steps, &h, &s, &v);
            hue8_[k] = uint8_t(h);
            if (levels) levels_[k] = uint16_t(v << 8 | std::min(red, std::min(green, blue)));
        }
        hue8_steps_ = steps;
    }
    const Saturations8& s8 = saturations8();
    const int s1 = int(r.s1), s2 = int(r.s2);
    sv_in_.assign(1 << 16, 0);
    for (int hi = int(r.v1); hi <= int(r.v2); hi++)  // other values are out
        for (int lo = 0; lo <= hi; lo++) sv_in_[hi << 8 | lo] = s8.s[hi][lo] >= s1 && s8.s[hi][lo] <= s2;
    return count_kept(hue8_.data(), int(r.h1), int(r.h2), !(r.h1 <= r.h2), sv_in_.data(), levels_.data(),
                      tally_.count(), tally_.rgb(), tally_.size(), inside);
}
