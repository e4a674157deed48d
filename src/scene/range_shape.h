// The range as a shape in the solid: the edges of the region a range
// H1-H2,S1-S2,V1-V2 cuts out of the model, drawn over the frame as a light
// line with a dark edge, dashed where the solid hides it.
#pragma once

#include "colour/range.h"

// The range shown as a shape (range_shown false: none). Every front end sets
// them whenever a range is set, with or without a picture.
extern bool range_shown;
extern HsvRange range_shape;

// Draws the shape's edges over the frame; display() calls it after the
// solid and the cloud, before the marks. Draws nothing when !range_shown.
void draw_range_shape();

// The tracing, for every shape a frame draws (the range's, the classes'
// outlines, classes_shown.h), a shape at a time, each pixel sent once in a
// frame: the first shape drawn on a pixel keeps it.
// A frame's shapes begin: every pixel free again (draw_range_shape() begins
// them).
void shapes_begin();
// The edges of the region of range r (in degrees, as range_in_degrees()
// gives it), and with the tree its cut through each leaf, traced on the
// free pixels as the line's core.
void shape_trace(const HsvRange& r);
// The traced line sent: its dark edge, then the core in levels (ir, ig, ib).
void shape_send(int ir, int ig, int ib);
