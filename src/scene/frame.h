// One complete frame: clear, axes behind, grey value axis (wireframe and
// outline), the overlay, the solid and a picture's cloud as one batch of
// depth-tested points, axes in front, the range's shape, marks, read-out.
#pragma once

#include "view/state.h"

// The sampling grid of the current frame: 200 steps of 0.005 for surfaces,
// 10 steps of 0.1 for the wireframe.
extern int ngrid;
extern double gstep;

// Sets ngrid and gstep for the current mode.
inline void set_grid()
{
    if (surface == 1) {
        ngrid = 200;
        gstep = 0.005;
    } else {
        ngrid = 10;
        gstep = 0.1;
    }
}

// Whether the frame has the grey value axis, stored in the depth buffer
// before the solid.
inline bool grey_axis_drawn()
{
    return surface == 0 || outline == 1;
}

// The parts of the solid in the order the frame draws them, for the current
// mode: the outline alone, or the outer surfaces or the tree's leaves, then
// the solid prism's base. The frame draws them and the read-out replays
// them, so that both see the same depth tests in the same order.
template <class Outline, class Surfaces, class Leaves, class Base>
inline void solid_parts(Outline outline_part, Surfaces surfaces, Leaves leaves, Base base)
{
    if (outline == 1) {
        outline_part();
        return;
    }
    if (tree == 0) surfaces();
    if (tree == 1) leaves();
    if (surface == 1 && prism == 1 && tree == 0) base();
}

// Set by a front end whose frames often keep the view (a new range, mark,
// cloud or read-out): the second frame of a view then keeps a copy of the
// solid's pixels and depths (and of the cloud's, while the cloud's points
// stay the same), and later frames of that view lay them instead of
// computing them again, with exactly the pixels of a whole frame; a frame of
// a new view costs what it did. False leaves every frame whole.
extern bool solid_kept;

void display();
