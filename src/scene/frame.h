// One complete frame: clear, axes behind, grey value axis (wireframe), the
// overlay, the solid as one batch of depth-tested points, axes in front.
#pragma once

// The sampling grid of the current frame: 200 steps of 0.005 for surfaces,
// 10 steps of 0.1 for the wireframe.
extern int ngrid;
extern double gstep;

void display();
