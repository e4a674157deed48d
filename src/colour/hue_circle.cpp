/*
 * Scans every gap round the circle once, from gap 'first', keeping the widest.
 */
#include "colour/hue_circle.h"

size_t widest_gap(const double* lo, const double* hi, size_t n, double turn, size_t first)
{
    auto gap = [&](size_t k) { return k == 0 ? lo[0] + turn - hi[n - 1] : lo[k] - hi[k - 1]; };
    size_t widest = first % n;
    for (size_t i = 1; i < n; i++) {
        size_t k = (first + i) % n;
        // Strictly greater: a tie keeps the gap looked at first.
        if (gap(k) > gap(widest)) widest = k;
    }
    return widest;
}
