// sin and cos for the web build, linked in place of the wasm C library's.
#include "web/trig.h"

#include "trig_table.inc"

// Any other angle would be a new use the table does not cover: stop loudly.
static int degrees_of(double x)
{
    int n = trig_degrees(x);
    if (n < 0) __builtin_trap();
    return n;
}

extern "C" double sin(double x)
{
    return trig_sin_table[degrees_of(x)];
}

extern "C" double cos(double x)
{
    return trig_cos_table[degrees_of(x)];
}
