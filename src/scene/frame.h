// One complete frame: clear, axes behind, grey value axis (wireframe), the
// overlay, the solid as one batch of depth-tested points, axes in front.
#pragma once

// The sampling grid of the current frame: 200 steps of 0.005 for surfaces,
// 10 steps of 0.1 for the wireframe.
extern int ngrid;
extern double gstep;

// Set by a front end whose frames often keep the view (a new range, mark,
// cloud or read-out): such a frame then lays a kept copy of the solid's
// pixels and depths instead of computing the solid again, with exactly the
// pixels of a whole frame. False leaves every frame whole.
extern bool solid_kept;

void display();
