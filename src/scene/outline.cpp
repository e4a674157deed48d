/*
 * Projects each outline sample with the view's eye and draws those that pass the depth test,
 * recording them too when kept_recording is set.
 */
#include "scene/outline.h"

#include "raster/depth.h"
#include "scene/kept.h"

template <bool Keep>
static void samples()
{
    const Eye e = eye();
    outline_samples([&e](double x, double y, double z, double, double, double, const double* c) {
        int ix, iy;
        double d;
        zproject(e, x, y * e.st, y * e.ct, z, &ix, &iy, &d);
        if (zkeep(ix, iy, d)) solid_draw<Keep>(ix, iy, level(c[0]), level(c[1]), level(c[2]));
    });
}

void draw_outline()
{
    if (!kept_recording)
        samples<false>();
    else
        samples<true>();
}
