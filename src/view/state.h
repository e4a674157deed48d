// The view state: mode flags, viewing angles with their sines and cosines,
// and the fixed drawing constants. Written only by the key handlers.
#pragma once

extern int surface;    // 1: dense surfaces, 0: wireframe
extern int prism;      // 1: hexagonal prism, 0: hexcone
extern int tree;       // 1: six constant-hue leaves, 0: outer surfaces
extern int axis;       // 1: axes shown
extern int gammacorr;  // 1: gamma curve on displayed colours
extern int outline;    // 1: the solid as its outline only (W and S leave it, E sets it)
extern int outline_asked;  // 1: --outline was given, so E is bound without a picture

extern int ith;        // tilt from the value axis, degrees 0..180
extern int iph;        // turn about the value axis, degrees 0..359
extern double th, ph;  // the same in radians
extern double st, ct;  // sine and cosine of th
extern double sp, cp;  // sine and cosine of ph

extern double r0;      // circumradius of the hue hexagon
extern double scale;   // pixels per model unit
extern int ixc, iyc;   // pixel of the model origin

// Stores the start-up radius and angles (75 degrees tilt, 0 turn).
void view_start();

// Degrees to radians as the program has always done it: the 3.14159265
// constant, product first, quotient second.
double deg2rad(int degrees);
