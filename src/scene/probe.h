// What the frame shows at one pixel: the sample that the depth test kept
// there, found again from the view state without drawing anything.
#pragma once

struct Probe {
    double h, s, v;         // hue in degrees [0, 360), saturation, value
    double r, g, b;         // its components, 0..1
    int model[3];           // its levels on the linear scale
    int shown[3];           // its levels as drawn (the gamma curve where it is on)
};

// Replays, for pixel (x, y) alone, every depth-tested write of the current
// frame in the frame's order: the sample the pixel ends with, or false where
// no sample reached it. The samples come from the very loops the frame draws
// (solid_parts() and the surfaces', leaves', base's, outline's and grey
// axis's own), so that the read-out names what was drawn however those
// loops change. Rows of samples that cannot reach the pixel are passed over
// by their end points, so this costs far less than a frame.
bool probe_pixel(int x, int y, Probe* p);
