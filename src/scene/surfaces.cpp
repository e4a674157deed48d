#include "scene/surfaces.h"

#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"

// Sends the drawn samples of a sector's row in order, their colours formed
// only for them. Two of the three components are the same along a row, so
// only the varying one is converted per sample, on the curve 'to_level'
// chosen once for the row; the channel that varies is a constant of each
// loop, so that the other two levels stay as they are from sample to sample.
template <bool Keep, class Varying, class Level>
static void send_row(const Row* row, const SectorRow& r, Varying varying, Level to_level)
{
    const SectorColours& sc = sector_colours[r.k];
    int l[3];
    l[sc.full] = to_level(r.full);
    l[sc.reduced] = to_level(r.reduced);
    const int hits = row->hits;
    auto each = [&](auto draw) {
        for (int h = 0; h < hits; h++) {
            int j = row->hit[h];
            draw(row->ix[j], row->iy[j], to_level(varying(j)));
        }
    };
    const int a = l[0], b = l[1], c = l[2];
    if (sc.varying == 0)
        each([a, b, c](int x, int y, int v) { solid_draw<Keep>(x, y, v, b, c); });
    else if (sc.varying == 1)
        each([a, b, c](int x, int y, int v) { solid_draw<Keep>(x, y, a, v, c); });
    else
        each([a, b, c](int x, int y, int v) { solid_draw<Keep>(x, y, a, b, v); });
}

// One row of a sector: depth-tested first, its drawn samples then sent. The
// row and the view's constants come in as this function's own, so that they
// stay in registers across the graphics calls.
template <bool Keep, class Place, class Varying>
static void draw_row(Row* row, const SectorRow& r, Place place, Varying varying)
{
    // The hexcone's wall rows are its face rows moved down (surfaces.h).
    if (!r.moved)
        row_test_at(row, eye(), r.y);
    else if (prism)
        row_test(row, eye(), r.y, r.n, place);
    else
        row_test<true>(row, eye(), r.y, r.n, place);
    if (!row->hits) return;
    if (gammacorr == 1)
        send_row<Keep>(row, r, varying, [](double c) { return gamma_level(c); });
    else
        send_row<Keep>(row, r, varying, [](double c) { return linear_level(c); });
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
