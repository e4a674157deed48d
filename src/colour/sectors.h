// The hue hexagon: its six corners and the colour layout of each sector.
// Surfaces, leaves and the base are drawn corner by corner, in the order 0..5.
#pragma once

// Corner k, (x, z) at radius r0 and hue 60 degrees * k: red, yellow, green,
// cyan, blue, magenta. Formed from r0 on each call; 0.866 stands for sin 60.
void corner(int k, double* x, double* z);

// Channel indices: 0 red, 1 green, 2 blue.
// In sector k (corner k to corner k+1) one channel carries the value
// ("full"), one value * (1 - saturation) ("reduced"), and the third follows
// the hue fraction: rising from reduced to full in sectors 0, 2, 4, falling
// from full to reduced in sectors 1, 3, 5.
struct SectorColours {
    int full, reduced, varying;
    bool rising;
};
extern const SectorColours sector_colours[6];

// The pure hue of corner k, per channel: 1 where the channel is full.
extern const int corner_hue[6][3];

// Sector k's rim edge sampled at the hue fractions s = step * j, j = 1..n
// (n <= 400), filled by edge_table(): the edge point P(s) = A(1 - s) + B s
// between its corners, and the two hue weights of the varying channel,
// edge_p[j] = 1 - s, edge_q[j] = s where it rises and the other way round
// where it falls. They depend only on s, so a pass fills them once.
extern double edge_x[401], edge_z[401], edge_p[401], edge_q[401];
void edge_table(int k, double step, int n);
