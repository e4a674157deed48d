#include "image/colour_tally.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "colour/colour_text.h"
#include "colour/hsv8.h"
#include "image/colour_set.h"

// The counts are kept in cubes of 4 x 4 x 4 colours, one cache line of 64
// one-byte counts, the cubes in R, G, B order: the neighbouring pixels of a
// photo have near colours, and so mostly touch a line already in the cache.
// In plain 0xRRGGBB order a step of one in red is 64 KiB away; counting took
// about 1.6 times as long. A count that wraps past 255 leaves its colour in
// wrapped_, once per 256 pixels of it. Gathering marks the cubes that have
// counts, and then reads only those, in 0xRRGGBB order, twice.

namespace {

constexpr uint32_t kColours = uint32_t(1) << 24;

// Index parts of each channel's level: index = red[R] | green[G] | blue[B].
struct Parts {
    uint32_t red[256], green[256], blue[256];
    Parts()
    {
        for (uint32_t c = 0; c < 256; c++) {
            red[c] = (c >> 2) << 18 | (c & 3) << 4;
            green[c] = (c >> 2) << 12 | (c & 3) << 2;
            blue[c] = (c >> 2) << 6 | (c & 3);
        }
    }
};
const Parts parts;

inline uint32_t index_of(uint32_t rgb)
{
    return parts.red[rgb >> 16] | parts.green[rgb >> 8 & 255] | parts.blue[rgb & 255];
}

inline uint32_t rgb_of(uint32_t i)
{
    uint32_t r = (i >> 18) << 2 | (i >> 4 & 3), g = (i >> 12 & 63) << 2 | (i >> 2 & 3),
             b = (i >> 6 & 63) << 2 | (i & 3);
    return r << 16 | g << 8 | b;
}

// 2^24 zero counts. On Linux in huge pages where the system gives them: the
// counts are touched at random, and with 4 KiB pages the 4096 page faults and
// the misses in the address translation cache made reading a 12-megapixel
// photo into the tally take a fifth longer here (88 ms against 73).
uint8_t* zeroed_counts()
{
#ifdef __linux__
    void* p = aligned_alloc(size_t(1) << 21, kColours);
    if (p) {
        madvise(p, kColours, MADV_HUGEPAGE);
        memset(p, 0, kColours);
    }
    return static_cast<uint8_t*>(p);
#else
    return static_cast<uint8_t*>(calloc(kColours, 1));
#endif
}

}  // namespace

void ColourTally::clear()
{
    // Once gathered, only the listed colours have counts, so clearing costs
    // them, not the 2^24 counts.
    if (gathered_) {
        for (uint32_t c : rgb_) counts_[index_of(c)] = 0;
    } else if (counts_) {
        memset(counts_.get(), 0, kColours);
    }
    std::fill(cubes_.begin(), cubes_.end(), 0);
    gathered_ = true;
    wrapped_.clear();
    rgb_.clear();
    count_.clear();
    pixels_ = 0;
    values_kept_ = false;
    last_valid_ = false;
    for (int a = 0; a < 3; a++) {
        std::vector<uint32_t>().swap(order_[a]);
        std::vector<uint32_t>().swap(start_[a]);
    }
    std::vector<double>().swap(hue_);  // a tally waiting for its next picture holds no values
    std::vector<uint16_t>().swap(levels_);
    std::vector<uint8_t>().swap(hue8_);
    hue8_steps_ = 0;
}

// A transparent pixel adds 0 to the count of its colour, so the loop's one
// branch is on a count wrapping.
void ColourTally::add_row(const uint8_t* rgba, int width)
{
    if (!counts_) {
        counts_.reset(zeroed_counts());
        if (!counts_) abort();  // out of memory ends the program, as any other allocation here does
        cubes_.assign(kColours / 64 / 64, 0);
    }
    gathered_ = false;
    uint8_t* counts = counts_.get();
    uint64_t n = 0;
    for (int x = 0; x < width; x++, rgba += 4) {
        uint32_t opaque = rgba[3] != 0;
        uint32_t i = parts.red[rgba[0]] | parts.green[rgba[1]] | parts.blue[rgba[2]];
        uint8_t c = uint8_t(counts[i] + opaque);
        counts[i] = c;
        n += opaque;
        if (__builtin_expect(c == 0, 0) && opaque) wrapped_.push_back(i);
    }
    pixels_ += n;
}

void ColourTally::finish()
{
    if (gathered_) return;
    gathered_ = true;
    values_kept_ = false;
    hue8_steps_ = 0;
    last_valid_ = false;
    for (int a = 0; a < 3; a++) {
        order_[a].clear();
        start_[a].clear();
    }
    rgb_.clear();
    count_.clear();
    std::vector<uint32_t> wrapped(wrapped_.size());
    for (size_t k = 0; k < wrapped_.size(); k++) wrapped[k] = rgb_of(wrapped_[k]);
    std::sort(wrapped.begin(), wrapped.end());
    // The cubes with counts, from one pass over the counts in memory order:
    // cheaper than a bit set for every pixel.
    const uint8_t* counts = counts_.get();
    for (uint32_t c = 0; c < kColours / 64; c++) {
        uint64_t v[8];
        memcpy(v, counts + (size_t(c) << 6), 64);
        if (v[0] | v[1] | v[2] | v[3] | v[4] | v[5] | v[6] | v[7]) cubes_[c >> 6] |= uint64_t(1) << (c & 63);
    }
    for (uint32_t i : wrapped_) cubes_[i >> 12] |= uint64_t(1) << (i >> 6 & 63);
    // The non-zero counts, to size the lists.
    size_t distinct = wrapped.size();
    for (uint32_t k = 0; k < cubes_.size(); k++)
        for (uint64_t bits = cubes_[k]; bits != 0; bits &= bits - 1) {
            const uint8_t* q = counts + ((k << 6 | uint32_t(__builtin_ctzll(bits))) << 6);
            for (int at = 0; at < 64; at += 8) {
                uint64_t v;
                memcpy(&v, q + at, 8);
                const uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
                distinct += size_t(__builtin_popcountll((((v & low7) + low7) | v) & ~low7));
            }
        }
    // The lists of the last picture are kept where they are not much larger:
    // a tally read picture after picture then finds its memory mapped.
    if (rgb_.capacity() > 2 * distinct + 4096) {
        std::vector<uint32_t>().swap(rgb_);
        std::vector<uint32_t>().swap(count_);
    }
    rgb_.reserve(distinct);
    count_.reserve(distinct);
    // Colours in 0xRRGGBB order straight from the cubes: for each red and
    // green, the cubes along blue are the bits of one word.
    size_t w = 0;
    for (uint32_t r = 0; r < 256; r++) {
        for (uint32_t g = 0; g < 256; g++) {
            uint64_t word = cubes_[(r >> 2) << 6 | g >> 2];
            for (uint64_t bits = word; bits != 0; bits &= bits - 1) {
                uint32_t b = uint32_t(__builtin_ctzll(bits)) << 2;
                const uint8_t* q = counts + index_of(r << 16 | g << 8 | b);
                for (uint32_t k = 0; k < 4; k++) {
                    uint32_t rgb = r << 16 | g << 8 | (b + k);
                    uint32_t n = q[k];
                    for (; w < wrapped.size() && wrapped[w] == rgb; w++) n += 256;
                    if (n == 0) continue;
                    rgb_.push_back(rgb);
                    count_.push_back(n);
                }
            }
        }
    }
}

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

void ColourTally::keep_values() const
{
    if (values_kept_) return;
    level_values();
    hue_.resize(rgb_.size());
    levels_.resize(rgb_.size());
    for (size_t k = 0; k < rgb_.size(); k++) {
        int r = int(rgb_[k] >> 16), g = int(rgb_[k] >> 8 & 255), b = int(rgb_[k] & 255);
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
uint64_t ColourTally::pixels_in(const HsvRange& r, ColourSet* inside) const
{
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
        for (size_t k = 0; k < rgb_.size(); k++) {
            uint32_t c = rgb_[k];
            if (!colour_in_range(r, c)) continue;
            n += count_[k];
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

uint64_t ColourTally::pixels_in_kept(const HsvRange& r, ColourSet* inside) const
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
    return count_kept(hue_.data(), r.h1, r.h2, wrap, sv_in_.data(), levels_.data(), count_.data(), rgb_.data(),
                      rgb_.size(), inside);
}

// The values a step tests each colour on: in degrees those keep_values()
// keeps, in the opencv units the 8-bit hue with the levels.
bool ColourTally::values_ready(Units u) const
{
    return u == Units::kDegrees ? values_kept_ : hue8_steps_ == hue_steps(u);
}

// Colour k's hue, saturation or value (axis 0, 1, 2) in the units of the
// range's ends: degrees and percent, or whole steps.
double ColourTally::value_of(int axis, size_t k, Units u) const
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
bool ColourTally::kept_in(const HsvRange& r, size_t k) const
{
    const bool wrap = !(r.h1 <= r.h2);
    int hi = levels_[k] >> 8, lo = levels_[k] & 255;
    if (r.units == Units::kDegrees) {
        const LevelValues& lv = level_values();
        double h = hue_[k], vp = lv.v[hi] * 100.0, sp = lv.s[hi][lo] * 100.0;
        bool from = h >= r.h1, to = h <= r.h2;
        return (wrap ? from || to : from && to) && vp >= r.v1 && vp <= r.v2 && sp >= r.s1 && sp <= r.s2;
    }
    int h = hue8_[k], s = saturations8().s[hi][lo];
    bool from = h >= int(r.h1), to = h <= int(r.h2);
    return (wrap ? from || to : from && to) && hi >= int(r.v1) && hi <= int(r.v2) && s >= int(r.s1) &&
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

void ColourTally::make_order(int axis, Units u) const
{
    if (order_units_ != u)
        for (int a = 0; a < 3; a++) start_[a].clear(), order_[a].clear();
    order_units_ = u;
    const double scale = bucket_scale(u);
    const int buckets = bucket_count(u);
    std::vector<uint32_t>& start = start_[axis];
    start.assign(size_t(buckets) + 1, 0);
    std::vector<uint32_t> at(rgb_.size());
    for (size_t k = 0; k < rgb_.size(); k++) {
        at[k] = uint32_t(std::min(buckets - 1, std::max(0, int(value_of(axis, k, u) * scale))));
        start[at[k] + 1]++;
    }
    for (int b = 0; b < buckets; b++) start[size_t(b) + 1] += start[size_t(b)];
    order_[axis].resize(rgb_.size());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < rgb_.size(); k++) order_[axis][fill[at[k]]++] = uint32_t(k);
}

void ColourTally::prepare_steps(Units u) const
{
    if (!values_ready(u)) return;
    for (int axis = 0; axis < 3; axis++)
        if (start_[axis].empty() || order_units_ != u) make_order(axis, u);
}

bool ColourTally::last_changes(const std::vector<uint32_t>** colours, uint64_t* serial) const
{
    *colours = &changed_;
    *serial = serial_;
    return stepped_;
}

bool ColourTally::step(const HsvRange& r, ColourSet* inside, uint64_t* pixels) const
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
    if (start[size_t(b1) + 1] - start[size_t(b0)] > rgb_.size() / 8) return false;
    int64_t n = int64_t(last_pixels_);
    for (uint32_t i = start[size_t(b0)]; i < start[size_t(b1) + 1]; i++) {
        uint32_t k = order_[axis][i];
        bool before = kept_in(last_, k), after = kept_in(r, k);
        if (before == after) continue;
        n += after ? int64_t(count_[k]) : -int64_t(count_[k]);
        changed_.push_back(k);
        if (after)
            inside->insert(rgb_[k]);
        else
            inside->erase(rgb_[k]);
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
uint64_t ColourTally::pixels_in8(const HsvRange& r, ColourSet* inside) const
{
    const int steps = hue_steps(r.units);
    if (hue8_steps_ != steps) {
        hue8_.resize(rgb_.size());
        const bool levels = !values_kept_;
        if (levels) levels_.resize(rgb_.size());
        for (size_t k = 0; k < rgb_.size(); k++) {
            int red = int(rgb_[k] >> 16), green = int(rgb_[k] >> 8 & 255), blue = int(rgb_[k] & 255);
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
                      count_.data(), rgb_.data(), rgb_.size(), inside);
}
