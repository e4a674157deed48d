#include "colour/range.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "colour/conversion.h"
#include "colour/hue_circle.h"
#include "colour/printable.h"

namespace {

// Each unit's name, its largest hue and largest saturation or value, and the
// steps of a turn round the hue circle.
struct UnitsRow {
    Units units;
    const char* name;
    double hue_top, level_top;
    int hue_steps;
};
const UnitsRow kUnits[] = {
    {Units::kDegrees, "degrees", 360, 100, 360},
    {Units::kOpenCv, "opencv", 179, 255, 180},
    {Units::kOpenCvFull, "opencv-full", 255, 255, 256},
};

const UnitsRow& row(Units u)
{
    return kUnits[u == Units::kOpenCv ? 1 : u == Units::kOpenCvFull ? 2 : 0];
}

}  // namespace

const char* units_name(Units u)
{
    return row(u).name;
}

bool parse_units(const std::string& text, Units* u, std::string* error)
{
    for (const UnitsRow& k : kUnits)
        if (text == k.name) {
            *u = k.units;
            return true;
        }
    *error = "'" + printable(text) + "' is not a unit: give degrees, opencv or opencv-full";
    return false;
}

double hue_top(Units u)
{
    return row(u).hue_top;
}

double level_top(Units u)
{
    return row(u).level_top;
}

int hue_steps(Units u)
{
    return row(u).hue_steps;
}

namespace {

// What a range looks like in the units, for the messages.
std::string form(Units u)
{
    if (u == Units::kDegrees)
        return "give H1-H2,S1-S2,V1-V2: hue in degrees 0-360, saturation and value in percent 0-100";
    return std::string("give H1-H2,S1-S2,V1-V2 in whole numbers: hue 0-") + (u == Units::kOpenCv ? "179" : "255") +
           ", saturation and value 0-255 (" + units_name(u) + " units)";
}

// A number as a band's end: digits with at most one point, no more than 12
// characters. Whole numbers only where 'whole'.
bool number(const std::string& s, bool whole, double* x)
{
    if (s.empty() || s.size() > 12 || s == "." || s.find_first_not_of("0123456789.") != std::string::npos ||
        s.find('.') != s.rfind('.'))
        return false;
    if (whole && s.find('.') != std::string::npos) return false;
    *x = strtod(s.c_str(), nullptr);
    return true;
}

}  // namespace

bool parse_range(const std::string& text, Units units, HsvRange* r, std::string* error)
{
    std::string t;
    for (char ch : text)
        if (ch != ' ' && ch != '\t') t += ch;
    const std::string quoted = "'" + printable(text) + "'";
    const bool whole = units != Units::kDegrees;
    const char* names[3] = {"hue", "saturation", "value"};
    const double top[3] = {hue_top(units), level_top(units), level_top(units)};
    double end[6];
    size_t at = 0;
    for (int k = 0; k < 3; k++) {
        size_t comma = k < 2 ? t.find(',', at) : t.size();
        if (comma == std::string::npos || (k == 2 && t.find(',', at) != std::string::npos)) {
            *error = quoted + " is not a range: " + form(units);
            return false;
        }
        std::string part = t.substr(at, comma - at);
        at = comma + 1;
        size_t dash = part.find('-');
        std::string a = dash == std::string::npos ? part : part.substr(0, dash);
        std::string b = dash == std::string::npos ? "" : part.substr(dash + 1);
        if (!number(a, false, &end[2 * k]) || !number(b, false, &end[2 * k + 1])) {
            *error = quoted + " is not a range: " + form(units);
            return false;
        }
        for (int i = 0; i < 2; i++) {
            const std::string& s = i ? b : a;
            if (whole && !number(s, true, &end[2 * k + i])) {
                *error = quoted + ": " + names[k] + " " + printable(s) + " is not a whole number; " + form(units);
                return false;
            }
            if (end[2 * k + i] > top[k]) {
                if (!whole) {  // in degrees, as the form says
                    *error = quoted + " is not a range: " + form(units);
                    return false;
                }
                *error = quoted + ": " + names[k] + " " + printable(s) + " is past " +
                         std::to_string(int(top[k])) + "; " + form(units);
                return false;
            }
        }
    }
    if (end[2] > end[3] || end[4] > end[5]) {
        *error = quoted + ": a saturation or value band runs backwards; " + form(units);
        return false;
    }
    *r = HsvRange{end[0], end[1], end[2], end[3], end[4], end[5], units};
    return true;
}

bool in_range(const HsvRange& r, double h, double s, double v)
{
    bool hue = in_hue_band(h, r.h1, r.h2);
    double sp = s * 100.0, vp = v * 100.0;
    return hue && sp >= r.s1 && sp <= r.s2 && vp >= r.v1 && vp <= r.v2;
}

bool colour_in_range(const HsvRange& r, uint32_t rgb)
{
    int red = int(rgb >> 16 & 255), green = int(rgb >> 8 & 255), blue = int(rgb & 255);
    if (r.units == Units::kDegrees) {
        double h, s, v;
        rgb_to_hsv(red, green, blue, &h, &s, &v);
        return in_range(r, h, s, v);
    }
    int h, s, v;
    rgb_to_hsv8(red, green, blue, hue_steps(r.units), &h, &s, &v);
    return in_hue_band(h, r.h1, r.h2) && s >= r.s1 && s <= r.s2 && v >= r.v1 && v <= r.v2;
}

HsvRange range_in_degrees(const HsvRange& r)
{
    if (r.units == Units::kDegrees) return r;
    double turn = 360.0 / hue_steps(r.units), level = 100.0 / 255.0;
    return HsvRange{r.h1 * turn, r.h2 * turn, r.s1 * level, r.s2 * level, r.v1 * level, r.v2 * level};
}

namespace {

// Bounds are written in hundredths: k / 100 with the trailing zeros left out.
std::string hundredths(long k)
{
    char text[32];
    if (k % 100 == 0)
        snprintf(text, sizeof text, "%ld", k / 100);
    else if (k % 10 == 0)
        snprintf(text, sizeof text, "%ld.%ld", k / 100, k % 100 / 10);
    else
        snprintf(text, sizeof text, "%ld.%02ld", k / 100, k % 100);
    return text;
}

// The greatest hundredth whose text reads back at most x, and the least
// whose text reads back at least x: decided on the text as parse_range()
// reads it, not on x * 100, which may round either way.
// x * 100 may fall just short of a hundredth whose text reads back as x
// (0.58 * 100 is 57.99...), so each search starts one past it.
long down(double x)
{
    long k = std::lround(std::floor(x * 100.0)) + 1;
    while (k > 0 && strtod(hundredths(k).c_str(), nullptr) > x) k--;
    return k;
}

long up(double x, long max)
{
    long k = std::max(0L, std::lround(std::ceil(x * 100.0)) - 1);
    while (k < max && strtod(hundredths(k).c_str(), nullptr) < x) k++;
    return std::min(k, max);
}

// The hues a set of colours has, for the shortest band over them: in the
// opencv units each step; in degrees hundredths of a degree, each keeping
// the least and greatest hue that falls in it, so that the gaps between
// neighbouring hues are exact.
struct HueHull {
    int steps;
    std::vector<double> lo, hi;  // per bin; lo > hi: empty
    explicit HueHull(int n) : steps(n), lo(size_t(n), 1e9), hi(size_t(n), -1e9) {}
    void add(double h, int bin)
    {
        lo[size_t(bin)] = std::min(lo[size_t(bin)], h);
        hi[size_t(bin)] = std::max(hi[size_t(bin)], h);
    }
    // The band from the first hue after the widest gap to the last before
    // it, as in a fit: false when there is none.
    bool band(double turn, double* h1, double* h2) const
    {
        std::vector<double> from, to;
        for (int i = 0; i < steps; i++)
            if (lo[size_t(i)] <= hi[size_t(i)]) from.push_back(lo[size_t(i)]), to.push_back(hi[size_t(i)]);
        if (from.empty()) return false;
        size_t k = widest_gap(from.data(), to.data(), from.size(), turn);
        *h1 = from[k], *h2 = to[k == 0 ? to.size() - 1 : k - 1];
        return true;
    }
};

}  // namespace

HsvRange convert_range(const HsvRange& r, Units u, bool* wider)
{
    *wider = false;
    if (r.units == u) return r;
    // Every colour r holds, in the new units: the smallest range over them.
    const bool degrees = u == Units::kDegrees;
    HueHull hull(degrees ? 36000 : hue_steps(u));
    double s1 = 1e9, s2 = -1, v1 = 1e9, v2 = -1;
    uint32_t held = 0;
    for (uint32_t c = 0; c < (1u << 24); c++) {
        if (!colour_in_range(r, c)) continue;
        held++;
        double h, s, v;
        if (degrees) {
            rgb_to_hsv(int(c >> 16), int(c >> 8 & 255), int(c & 255), &h, &s, &v);
            s *= 100.0, v *= 100.0;  // the products in_range() compares
            hull.add(h, std::min(int(h * 100.0), 35999));
        } else {
            int hh, ss, vv;
            rgb_to_hsv8(int(c >> 16), int(c >> 8 & 255), int(c & 255), hue_steps(u), &hh, &ss, &vv);
            h = hh, s = ss, v = vv;
            hull.add(h, hh);
        }
        s1 = std::min(s1, s), s2 = std::max(s2, s), v1 = std::min(v1, v), v2 = std::max(v2, v);
    }
    HsvRange out;
    double h1 = 0, h2 = 0;
    if (!hull.band(hue_steps(u), &h1, &h2)) {
        // Nothing is held: the ends scaled across, which hold nothing either.
        HsvRange d = range_in_degrees(r);
        double turn = degrees ? 1.0 : hue_steps(u) / 360.0, level = degrees ? 1.0 : 2.55;
        out = HsvRange{std::floor(d.h1 * turn), std::min(std::ceil(d.h2 * turn), hue_top(u)), std::floor(d.s1 * level),
                       std::ceil(d.s2 * level), std::floor(d.v1 * level), std::ceil(d.v2 * level), u};
        if (out.s1 > out.s2) out.s2 = out.s1;
        if (out.v1 > out.v2) out.v2 = out.v1;
    } else {
        out = HsvRange{h1, h2, s1, s2, v1, v2, u};
        // A band over every hue is written whole.
        if (h1 > h2 && degrees && h1 - h2 < 0.01) out.h1 = 0, out.h2 = 360;
        if (!degrees && (h2 + 1 == h1 || (h1 == 0 && h2 == hue_steps(u) - 1))) out.h1 = 0, out.h2 = hue_top(u);
    }
    out = as_written(out);  // degrees are written in hundredths, outward
    uint32_t now = 0;
    for (uint32_t c = 0; c < (1u << 24); c++) now += colour_in_range(out, c);
    *wider = now > held;
    return out;
}

std::string range_text(const HsvRange& r)
{
    if (r.units != Units::kDegrees) {
        char text[64];
        snprintf(text, sizeof text, "%d-%d,%d-%d,%d-%d", int(r.h1), int(r.h2), int(r.s1), int(r.s2), int(r.v1),
                 int(r.v2));
        return text;
    }
    long h1 = down(r.h1), h2 = up(r.h2, 36000);
    // Rounded outward, a band that wraps can close over itself: it then holds every hue.
    if (r.h1 > r.h2 && h1 <= h2) h1 = 0, h2 = 36000;
    return hundredths(h1) + "-" + hundredths(h2) + "," + hundredths(down(r.s1)) + "-" +
           hundredths(up(r.s2, 10000)) + "," + hundredths(down(r.v1)) + "-" + hundredths(up(r.v2, 10000));
}

HsvRange as_written(const HsvRange& r)
{
    HsvRange out = r;
    std::string error;
    parse_range(range_text(r), r.units, &out, &error);
    return out;
}
