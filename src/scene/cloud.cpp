#include "scene/cloud.h"

#include <GL/glut.h>

#include "app/state.h"
#include "colour/colour_text.h"
#include "colour/place.h"
#include "image/colour_set.h"
#include "raster/depth.h"
#include "scene/overlay.h"

const ColourSet* cloud_colours = nullptr;
const ColourSet* cloud_inside = nullptr;
char cloud_line[2][128];

void draw_cloud()
{
    const Eye e = eye();
    cloud_colours->for_each([&e](uint32_t rgb) {
        int r = rgb >> 16, g = rgb >> 8 & 255, b = rgb & 255;
        double h, s, v, x, y, z;
        rgb_to_hsv(r, g, b, &h, &s, &v);
        colour_place(h, s, v, &x, &y, &z);
        int ix, iy;
        double d;
        zproject(e, x, y * e.st, y * e.ct, z, &ix, &iy, &d);
        if (!zkeep(ix, iy, d)) return;
        int lr = level(r / 255.0), lg = level(g / 255.0), lb = level(b / 255.0);
        if (cloud_inside && !cloud_inside->test(rgb)) {
            lr = cloud_dim(lr);
            lg = cloud_dim(lg);
            lb = cloud_dim(lb);
        }
        zdraw(ix, iy, lr, lg, lb);
    });
}

void draw_cloud_text()
{
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    render_string(0, 150, cloud_line[0]);
    if (cloud_line[1][0] != '\0') render_string(0, 165, cloud_line[1]);
}
