// One complete frame: clear, axes behind, grey value axis (wireframe and
// outline), the overlay, the solid and a picture's cloud as one batch of
// depth-tested points, axes in front, the range's shape, marks, read-out.
#pragma once

// The sampling grid of the current frame: 200 steps of 0.005 for surfaces,
// 10 steps of 0.1 for the wireframe.
extern int ngrid;
extern double gstep;

// Set by a front end whose frames often keep the view (a new range, mark,
// cloud or read-out): the second frame of a view then keeps a copy of the
// solid's pixels and depths (and of the cloud's, while the cloud's points
// stay the same), and later frames of that view lay them instead of
// computing them again, with exactly the pixels of a whole frame; a frame of
// a new view costs what it did. False leaves every frame whole.
extern bool solid_kept;

void display();
