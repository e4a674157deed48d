#include "scene/base.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"

// One row of the base, depth-tested, its drawn samples sent in order. The
// row and the view's constants come in as this function's own, so that
// they stay in registers across the graphics calls.
template <bool Keep, class Place>
static void draw_row(Row* row, const BaseRow& r, Place place)
{
    const Eye e = eye();
    row_test(row, e, r.y, r.n, place);
    for (int h = 0; h < row->hits; h++) solid_draw<Keep>(row->ix[row->hit[h]], row->iy[row->hit[h]], 0, 0, 0);
}

template <bool Keep>
static void base()
{
    Row row;
    base_passes(ngrid, gstep, [&row](const BaseRow& r, auto place, auto) { draw_row<Keep>(&row, r, place); });
}

void draw_prism_base()
{
    if (!kept_recording)
        base<false>();
    else
        base<true>();
}
