#include "colour/opencv.h"

#include <cmath>

// The 8-bit conversion stores V = max exactly, and S = round(255 s) and
// H = round(h / 2) (180 taken as 0). V's bounds can therefore select exactly
// the levels our range holds; S's and H's lower bounds round up and upper
// bounds round down, which misses or adds only pixels that round across a
// bound, within one 8-bit step of it.
int opencv_bounds(const HsvRange& r, Bounds8 box[2])
{
    if (r.units != Units::kDegrees) {
        // Written in the numbers themselves: the bounds are the range.
        int lo[3] = {int(r.h1), int(r.s1), int(r.v1)}, hi[3] = {int(r.h2), int(r.s2), int(r.v2)};
        if (r.h1 <= r.h2) {
            box[0] = {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
            return 1;
        }
        box[0] = {{lo[0], lo[1], lo[2]}, {int(hue_top(r.units)), hi[1], hi[2]}};
        box[1] = {{0, lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
        return 2;
    }
    // The levels m whose value (m / 255) * 100, as in_range() compares it, lies in v1..v2.
    int vlo = 256, vhi = -1;
    for (int m = 0; m < 256; m++) {
        double vp = (m / 255.0) * 100.0;
        if (vp >= r.v1 && vp <= r.v2) {
            if (vlo > m) vlo = m;
            vhi = m;
        }
    }
    if (vhi < 0) vlo = 255, vhi = 0;  // no level: an empty box
    int slo = (int)std::ceil(r.s1 * 255.0 / 100.0), shi = (int)std::floor(r.s2 * 255.0 / 100.0);
    int hlo = (int)std::ceil(r.h1 / 2.0), hhi = (int)std::floor(r.h2 / 2.0);
    if (hhi > 179) hhi = 179;

    int n = 0;
    auto add = [&](int h1, int h2) {
        box[n] = {{h1, slo, vlo}, {h2, shi, vhi}};
        n++;
    };
    if (r.h1 <= r.h2) {
        add(hlo, hhi);
    } else {
        // Through red: 180 is 0, so a lower bound rounded up to 180 leaves
        // only the band from 0.
        if (hlo <= 179) add(hlo, 179);
        add(0, hhi);
    }
    return n;
}
