#include "colour/sectors.h"

#include "view/state.h"

static const double corner_factor[6][2] = {
    {1.0, 0.0},     {0.5, -0.866}, {-0.5, -0.866},
    {-1.0, 0.0},    {-0.5, 0.866}, {0.5, 0.866},
};

void corner(int k, double* x, double* z)
{
    *x = corner_factor[k][0] * r0;
    *z = corner_factor[k][1] * r0;
}

const SectorColours sector_colours[6] = {
    {0, 2, 1, true},   // red -> yellow:     r full, g rises
    {1, 2, 0, false},  // yellow -> green:   g full, r falls
    {1, 0, 2, true},   // green -> cyan:     g full, b rises
    {2, 0, 1, false},  // cyan -> blue:      b full, g falls
    {2, 1, 0, true},   // blue -> magenta:   b full, r rises
    {0, 1, 2, false},  // magenta -> red:    r full, b falls
};

const int corner_hue[6][3] = {
    {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
};

double edge_x[401], edge_z[401], edge_p[401], edge_q[401];

void edge_table(int k, double step, int n)
{
    double ax, az, bx, bz;
    corner(k, &ax, &az);
    corner((k + 1) % 6, &bx, &bz);
    bool rising = sector_colours[k].rising;
    for (int j = 1; j <= n; j++) {
        double s = step * j;
        edge_x[j] = ax * (1.0 - s) + bx * s;
        edge_z[j] = az * (1.0 - s) + bz * s;
        edge_p[j] = rising ? 1.0 - s : s;
        edge_q[j] = rising ? s : 1.0 - s;
    }
}
