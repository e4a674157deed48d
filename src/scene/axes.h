// The axes (six spokes from the origin to the hexagon's corners at y = 0,
// and a V-shaped mark at the tip of the value axis) and the grey value axis.
#pragma once

// Axes behind the solid: spokes and tip mark, always.
void draw_axes_behind();
// Axes in front: the tip mark when the top of the value axis faces the
// viewer, the spokes when the bottom does; each piece decided whole.
void draw_axes_front();
// The value axis's samples in the order drawn, f(y) for the point (0, y, 0)
// of each: the frame draws them and the read-out replays them.
template <class F>
inline void grey_axis_samples(F f)
{
    for (int i = 0; i <= 400; i++) f(i * 0.0025);
}

// The value axis as a column of grey points whose depths are stored, so the
// solid covers it only where it is nearer.
void draw_grey_axis();
// The grey level of the value axis at height y, on the curve in use.
int grey_axis_level(double y);
