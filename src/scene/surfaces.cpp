#include "scene/surfaces.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"

// One row of a sector: depth-tested first, its drawn samples then sent in
// order, their colours formed only for them. Two of the three components
// are the same along a row, so only the varying one is converted per
// sample, on the curve chosen once for the row. The row and the view's
// constants come in as this function's own, so that they stay in registers
// across the graphics calls.
template <bool Keep, class Place, class Varying>
static void draw_row(Row* row, const SectorRow& r, Place place, Varying varying)
{
    const Eye e = eye();
    row->n = r.n;
    if (r.moved)
        for (int j = 1; j <= r.n; j++) place(j, &row->x[j], &row->z[j]);
    row_test(row, e, r.y);
    if (!row->hits) return;
    const SectorColours& sc = sector_colours[r.k];
    auto send = [&](auto to_level) {
        int l[3];
        l[sc.full] = to_level(r.full);
        l[sc.reduced] = to_level(r.reduced);
        for (int h = 0; h < row->hits; h++) {
            int j = row->hit[h];
            l[sc.varying] = to_level(varying(j));
            solid_draw<Keep>(row->ix[j], row->iy[j], l[0], l[1], l[2]);
        }
    };
    if (gammacorr == 1)
        send(gamma_level);
    else
        send(linear_level);
}

template <bool Keep>
static void sectors()
{
    Row row;
    sector_passes(ngrid, gstep, [&row](const SectorRow& r, auto place, auto varying, auto) {
        draw_row<Keep>(&row, r, place, varying);
    });
}

void draw_outer_surfaces()
{
    if (!kept_recording)
        sectors<false>();
    else
        sectors<true>();
}
