#include "scene/leaves.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"

// One row of a leaf: depth-tested first, its drawn samples then sent in
// order. The row and the view's constants come in as this function's own,
// so that they stay in registers across the graphics calls.
template <bool Keep, class Place, class Colour>
static void draw_row(Row* row, const LeafRow& r, Place place, Colour colour)
{
    const Eye e = eye();
    const int* hue = corner_hue[r.k];
    row->n = r.n;
    for (int j = 1; j <= r.n; j++) place(j, &row->x[j], &row->z[j]);
    row_test(row, e, r.y);
    for (int h = 0; h < row->hits; h++) {
        int j = row->hit[h];
        LeafColour c = colour(j);
        int lf = level(c.full), lr = level(c.reduced);
        solid_draw<Keep>(row->ix[j], row->iy[j], hue[0] ? lf : lr, hue[1] ? lf : lr, hue[2] ? lf : lr);
    }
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
