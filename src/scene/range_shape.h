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
