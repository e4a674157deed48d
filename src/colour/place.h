// Where a colour lies in the model: the point at which the solid shows its
// hue, saturation and value, in the current shape (hexcone or prism).
#pragma once

// Hue h in degrees [0, 360), saturation s and value v in [0, 1], to the model
// point (x, y, z): on sector k = floor(h / 60) at hue fraction
// f = (h - 60 k) / 60 the rim point P = Vk (1 - f) + Vk+1 f; then P s v for
// the hexcone, P s for the prism, at height v.
void colour_place(double h, double s, double v, double* x, double* y, double* z);
