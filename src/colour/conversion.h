// A colour's hue, saturation and value from its 8-bit red, green and blue
// levels, in two forms: in degrees and fractions by the usual formulas, and as
// the 8-bit numbers of an 8-bit picture converted to HSV by the usual vision
// library (V the largest level, S 255 (V - min) / V, H in half degrees 0..179
// or in 256ths of a turn 0..255), each rounded as that library rounds them.
#pragma once

// H in degrees [0, 360), S and V in [0, 1]: V is the largest level,
// S = (max - min) / max (0 for black), H from the sector of the largest level
// (0 for greys).
void rgb_to_hsv(int r, int g, int b, double* h, double* s, double* v);

// The components in [0, 1] of a hue, saturation and value.
void hsv_to_rgb(double h, double s, double v, double* r, double* g, double* b);

// The 8-bit numbers; hue_steps is 180 or 256.
void rgb_to_hsv8(int r, int g, int b, int hue_steps, int* h, int* s, int* v);

// The 8-bit saturation of a colour whose largest level is hi and smallest lo.
int saturation8(int hi, int lo);
