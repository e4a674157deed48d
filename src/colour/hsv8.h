// Hue, saturation and value as 8-bit numbers, the way an 8-bit picture is
// converted to HSV by the usual vision library: V the largest level, S
// 255 (V - min) / V and H the hue in half degrees (0..179), or in 256ths of a
// turn (0..255), each rounded as that library rounds them.
#pragma once

// hue_steps is 180 or 256.
void rgb_to_hsv8(int r, int g, int b, int hue_steps, int* h, int* s, int* v);

// Saturation of a colour whose largest level is hi and smallest lo.
int saturation8(int hi, int lo);
