#include "scene/leaves.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"

// Sends the drawn samples of a leaf's row in order, their levels on the
// curve 'to_level' chosen once for the row.
template <bool Keep, class Colour, class Level>
static void send_row(const Row* row, const LeafRow& r, Colour colour, Level to_level)
{
    const int* hue = corner_hue[r.k];
    const bool h0 = hue[0], h1 = hue[1], h2 = hue[2];
    const int hits = row->hits;
    for (int h = 0; h < hits; h++) {
        int j = row->hit[h];
        LeafColour c = colour(j);
        int lf = to_level(c.full), lr = to_level(c.reduced);
        solid_draw<Keep>(row->ix[j], row->iy[j], h0 ? lf : lr, h1 ? lf : lr, h2 ? lf : lr);
    }
}

// One row of a leaf: depth-tested first, its drawn samples then sent. The
// row and the view's constants come in as this function's own, so that they
// stay in registers across the graphics calls.
template <bool Keep, class Place, class Colour>
static void draw_row(Row* row, const LeafRow& r, Place place, Colour colour)
{
    // A leaf's points are placed in a loop of their own: formed within the
    // projection's loop, they leave it short of registers.
    for (int j = 1; j <= r.n; j++) place(j, &row->x[j], &row->z[j]);
    row_test(row, eye(), r.y, r.n, [row](int j, double* x, double* z) {
        *x = row->x[j];
        *z = row->z[j];
    });
    if (gammacorr == 1)
        send_row<Keep>(row, r, colour, [](double c) { return gamma_level(c); });
    else
        send_row<Keep>(row, r, colour, [](double c) { return linear_level(c); });
}

template <bool Keep>
static void leaves()
{
    Row row;
    leaf_passes(ngrid, gstep,
                [&row](const LeafRow& r, auto place, auto colour) { draw_row<Keep>(&row, r, place, colour); });
}

void draw_tree_leaves()
{
    if (!kept_recording)
        leaves<false>();
    else
        leaves<true>();
}
