// A second, deliberately plain renderer of one frame of the viewer, kept for
// the tests. It has its own projection, depth buffer, colour conversion, line
// rasterizer, overlay and surfaces, written sample by sample with no tables,
// no hoisting and the colour converted before the depth test, so that the
// program's optimised renderer can be compared with it call by call.
//
// Everything lives in namespace ref: the program defines its own globals
// (surface, prism, zbuf, proj, display, ...) at global scope.
#pragma once

#include "recording/view.h"

namespace ref {

// Samples handed to the depth-tested plot during the last call of display():
// all of them, and those of the prism base alone.
extern long samples;
extern long base_samples;

// Draws one complete frame of the view v through the graphics and toolkit
// calls (on the test canvas). The angles are converted from v.ith and v.iph
// with the program's degree-to-radian rule; no program global is read.
void display(const canvas::View& v);

}  // namespace ref
