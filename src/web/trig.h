// Sine and cosine in the web build. The wasm C library's differ from the
// native build's in the last bit for some angles, so the web build answers
// from a table of the native program's own values (trig_table.inc, made at
// build time by trig_gen), one entry for each whole degree 0..359: the only
// angles the viewer ever takes the sine or cosine of are deg2rad(n) for those.
#pragma once

#include "view/state.h"

constexpr int trig_degrees_count = 360;

// The whole degree n with deg2rad(n) equal to x to the last bit, or -1.
inline int trig_degrees(double x)
{
    for (int n = 0; n < trig_degrees_count; n++)
        if (deg2rad(n) == x) return n;
    return -1;
}
