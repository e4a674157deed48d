// The hue circle: bands that may wrap through red, arcs along it, and the
// shortest band over a set of hues.
#pragma once

#include <cstddef>

// Whether hue h lies in the band h1..h2, ends included; where h1 > h2 the
// band wraps through red (0).
inline bool in_hue_band(double h, double h1, double h2)
{
    return h1 <= h2 ? h >= h1 && h <= h2 : h >= h1 || h <= h2;
}

// The arc from hue a up to hue b on a circle of 'turn', through red where b < a.
inline double hue_arc(double a, double b, double turn)
{
    return b >= a ? b - a : b + turn - a;
}

// Of n >= 1 groups of hues in increasing order round a circle of 'turn',
// group i spanning lo[i]..hi[i], the widest gap between neighbours: returns
// the index k of the group after it, so that the shortest band over every
// hue runs from lo[k] to hi[k - 1] (to hi[n - 1] where k is 0). Gap k lies
// before group k; gap 0 is the one through red, from the last group round to
// the first. Of gaps equally wide the first looked at wins, looking from gap
// 'first' on round the circle.
size_t widest_gap(const double* lo, const double* hi, size_t n, double turn, size_t first = 0);
