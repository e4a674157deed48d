// Colour conversion: components in [0, 1] to levels 0..255, on a linear
// scale or, with gammacorr set, on a gamma curve that brightens dark values.
#pragma once

#include <cmath>

#include "view/state.h"
#include "numeric/truncate.h"

// Truncates v toward zero and clamps the result to 0..255. Clamping first
// gives the same level and keeps the conversion within an int's range.
inline int level_of(double v)
{
    v = v > 0.0 ? v : 0.0;
    v = v < 255.0 ? v : 255.0;
    return truncate_int(v);
}

// Level of one component on the gamma curve: a close fit to c^(1/2.2), with a
// straight toe up to 0.00174 where the root would be too steep.
inline int gamma_level(double c)
{
    if (c <= 0.0) return 0;
    if (c <= 0.00174) return level_of((32.0 * c) * 255.0);
    double k = (1.0 - c) * 0.026 + 0.028 / (0.17 + c) + 0.001 / (0.0041 + c) + 0.975072;
    return level_of((k * sqrt(c)) * 255.0);
}

inline int linear_level(double c)
{
    return level_of(c * 255.0);
}

// Level of one component on the curve gammacorr selects. Channels are
// independent, so a component shared by several channels or samples is
// converted once.
inline int level(double c)
{
    return gammacorr == 1 ? gamma_level(c) : linear_level(c);
}

inline void rgb(double r, double g, double b, int* ir, int* ig, int* ib)
{
    *ir = level(r);
    *ig = level(g);
    *ib = level(b);
}
