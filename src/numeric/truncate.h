// Double to int, truncating toward zero: what a C++ cast gives, for every
// value whose truncation fits an int.
#pragma once

#include <cstdint>
#include <cstring>

// WebAssembly's conversion instructions check their operand for NaN and range
// (trapping or saturating), which the browsers' compilers turn into several
// instructions and a branch, costing there as much as the rest of a sample's
// projection. Truncation as a floating-point operation, then adding 1.5 * 2^52
// (which leaves a whole number of magnitude below 2^51 unrounded, as the low
// bits of the mantissa in two's complement) is the same number from plain
// arithmetic, and runs two to a vector operation. Kept apart from
// truncate_int() so that the native tests check it too.
inline int truncate_by_sum(double v)
{
    double shifted = __builtin_trunc(v) + 6755399441055744.0;
    uint64_t bits;
    memcpy(&bits, &shifted, sizeof bits);
    return (int)(uint32_t)bits;
}

// The web build's conversion is truncate_by_sum(); elsewhere the cast is one
// instruction.
inline int truncate_int(double v)
{
#ifdef __wasm__
    return truncate_by_sum(v);
#else
    return (int)v;
#endif
}
