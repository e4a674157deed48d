#include "colour/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "colour/colour_text.h"

bool parse_tolerance(const std::string& text, HsvTolerance* t, std::string* error)
{
    std::string s;
    for (char ch : text)
        if (ch != ' ' && ch != '\t') s += ch;
    double v[3];
    const double max[3] = {360, 100, 100};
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
             part.find_first_not_of("0123456789.") == std::string::npos && part.find('.') == part.rfind('.');
        if (ok) v[i] = strtod(part.c_str(), nullptr);
        ok = ok && v[i] <= max[i];
        at = end + 1;
    }
    if (!ok) {
        *error = "'" + printable(text) +
                 "' is not a tolerance: give H,S,V: hue in degrees 0-360, saturation and value in percent 0-100";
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
    size_t after = 0;  // the hue after the widest gap starts the arc
    double widest = hues[0] + 360.0 - hues[n - 1];
    for (size_t i = 1; i < n; i++)
        if (hues[i] - hues[i - 1] > widest) {
            widest = hues[i] - hues[i - 1];
            after = i;
        }
    double h1 = hues[after], h2 = hues[after == 0 ? n - 1 : after - 1];
    double arc = after == 0 ? h2 - h1 : h2 + 360.0 - h1;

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
long down(double x)
{
    long k = std::lround(std::floor(x * 100.0));
    while (k > 0 && strtod(hundredths(k).c_str(), nullptr) > x) k--;
    return k;
}

long up(double x, long max)
{
    long k = std::lround(std::ceil(x * 100.0));
    while (k < max && strtod(hundredths(k).c_str(), nullptr) < x) k++;
    return std::min(k, max);
}

}  // namespace

std::string range_text(const HsvRange& r)
{
    long h1 = down(r.h1), h2 = up(r.h2, 36000);
    // Rounded outward, a band that wraps can close over itself: it then holds every hue.
    if (r.h1 > r.h2 && h1 <= h2) h1 = 0, h2 = 36000;
    return hundredths(h1) + "-" + hundredths(h2) + "," + hundredths(down(r.s1)) + "-" +
           hundredths(up(r.s2, 10000)) + "," + hundredths(down(r.v1)) + "-" + hundredths(up(r.v2, 10000));
}
