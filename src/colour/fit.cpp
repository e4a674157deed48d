#include "colour/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "colour/conversion.h"
#include "colour/hue_circle.h"
#include "colour/printable.h"

bool parse_tolerance(const std::string& text, Units units, HsvTolerance* t, std::string* error)
{
    std::string s;
    for (char ch : text)
        if (ch != ' ' && ch != '\t') s += ch;
    double v[3];
    const bool whole = units != Units::kDegrees;
    const double max[3] = {whole ? hue_steps(units) - 1.0 : 360, level_top(units), level_top(units)};
    size_t at = 0;
    bool ok = true;
    for (int i = 0; i < 3 && ok; i++) {
        size_t end = i < 2 ? s.find(',', at) : s.size();
        if (end == std::string::npos) {
            ok = false;
            break;
        }
        std::string part = s.substr(at, end - at);
        ok = !part.empty() && part.size() <= 12 && part != "." &&
             part.find_first_not_of("0123456789.") == std::string::npos && part.find('.') == part.rfind('.') &&
             (!whole || part.find('.') == std::string::npos);
        if (ok) v[i] = strtod(part.c_str(), nullptr);
        ok = ok && v[i] <= max[i];
        at = end + 1;
    }
    if (!ok) {
        *error = "'" + printable(text) + "' is not a tolerance: give H,S,V: " +
                 (whole ? std::string("whole steps, hue 0-") + std::to_string(int(max[0])) +
                              ", saturation and value 0-255 (" + units_name(units) + " units)"
                        : std::string("hue in degrees 0-360, saturation and value in percent 0-100"));
        return false;
    }
    *t = {v[0], v[1], v[2]};
    return true;
}

HsvRange fit_range(const uint32_t* rgb, size_t n, const HsvTolerance& tol)
{
    std::vector<double> hues(n);
    double s1 = 100, s2 = 0, v1 = 100, v2 = 0;
    for (size_t i = 0; i < n; i++) {
        double h, s, v;
        rgb_to_hsv(int(rgb[i] >> 16 & 255), int(rgb[i] >> 8 & 255), int(rgb[i] & 255), &h, &s, &v);
        hues[i] = h;
        // The same products in_range() compares, so the ends hold their colours exactly.
        s1 = std::min(s1, s * 100.0), s2 = std::max(s2, s * 100.0);
        v1 = std::min(v1, v * 100.0), v2 = std::max(v2, v * 100.0);
    }
    // The shortest arc over the hues leaves out the widest gap between
    // neighbours round the circle; the gap from the last back to the first
    // is the one through red.
    std::sort(hues.begin(), hues.end());
    size_t after = widest_gap(hues.data(), hues.data(), n, 360.0);  // the hue after it starts the arc
    double h1 = hues[after], h2 = hues[after == 0 ? n - 1 : after - 1];
    double arc = hue_arc(h1, h2, 360.0);

    HsvRange r;
    if (arc + 2.0 * tol.h >= 360.0) {
        r.h1 = 0, r.h2 = 360;
    } else {
        r.h1 = h1 - tol.h;
        r.h2 = h2 + tol.h;
        bool wraps = after != 0 || r.h1 < 0.0 || r.h2 >= 360.0;
        if (r.h1 < 0.0) r.h1 += 360.0;
        if (r.h2 >= 360.0) r.h2 -= 360.0;  // past red: the band now wraps, and holds red
        // The arc is a sum of rounded hues: a band widened to a hair under
        // 360 degrees can meet itself, and then holds every hue.
        if (wraps && r.h1 <= r.h2) r.h1 = 0, r.h2 = 360;
    }
    r.s1 = std::max(0.0, s1 - tol.s), r.s2 = std::min(100.0, s2 + tol.s);
    r.v1 = std::max(0.0, v1 - tol.v), r.v2 = std::min(100.0, v2 + tol.v);
    return r;
}

HsvTolerance default_tolerance(Units units)
{
    if (units == Units::kDegrees) return {5, 5, 5};
    // 5 degrees and 5% of 255, rounded up to whole steps.
    return {std::ceil(5.0 * hue_steps(units) / 360.0), 13, 13};
}

HsvRange fit_range(const uint32_t* rgb, size_t n, const HsvTolerance& tol, Units units)
{
    if (units == Units::kDegrees) return fit_range(rgb, n, tol);
    const int steps = hue_steps(units);
    std::vector<bool> has(size_t(steps), false);
    int s1 = 255, s2 = 0, v1 = 255, v2 = 0;
    for (size_t i = 0; i < n; i++) {
        int h, s, v;
        rgb_to_hsv8(int(rgb[i] >> 16 & 255), int(rgb[i] >> 8 & 255), int(rgb[i] & 255), steps, &h, &s, &v);
        has[size_t(h)] = true;
        s1 = std::min(s1, s), s2 = std::max(s2, s), v1 = std::min(v1, v), v2 = std::max(v2, v);
    }
    // The shortest arc leaves out the widest run of steps no colour has.
    std::vector<double> hues;
    for (int h = 0; h < steps; h++)
        if (has[size_t(h)]) hues.push_back(h);
    size_t after = widest_gap(hues.data(), hues.data(), hues.size(), steps);
    int h1 = int(hues[after]), h2 = int(hues[after == 0 ? hues.size() - 1 : after - 1]);
    const int t = int(tol.h), covered = (h2 - h1 + steps) % steps + 1;  // steps the arc holds
    HsvRange r;
    r.units = units;
    if (covered + 2 * t >= steps) {
        r.h1 = 0, r.h2 = steps - 1;
    } else {
        r.h1 = (h1 - t + steps) % steps;
        r.h2 = (h2 + t) % steps;
    }
    r.s1 = std::max(0, s1 - int(tol.s)), r.s2 = std::min(255, s2 + int(tol.s));
    r.v1 = std::max(0, v1 - int(tol.v)), r.v2 = std::min(255, v2 + int(tol.v));
    return r;
}
