#include "scene/cloud.h"

#include <GL/glut.h>

#include <cstdio>

#include "app/state.h"
#include "colour/colour_text.h"
#include "colour/place.h"
#include "image/colour_set.h"
#include "raster/depth.h"
#include "scene/overlay.h"

const ColourSet* cloud_colours = nullptr;
const ColourSet* cloud_inside = nullptr;
char cloud_line[2][128];

void range_colours(const HsvRange& range, ColourSet* inside)
{
    inside->clear();
    for (uint32_t rgb = 0; rgb < ColourSet::kColours; rgb++) {
        double h, s, v;
        rgb_to_hsv(rgb >> 16, rgb >> 8 & 255, rgb & 255, &h, &s, &v);
        if (in_range(range, h, s, v)) inside->insert(rgb);
    }
}

void describe_cloud(const std::string& name, int width, int height, const HsvRange* range)
{
    std::string shown = name.size() > 40 ? name.substr(0, 37) + "..." : name;
    snprintf(cloud_line[0], sizeof cloud_line[0], "%s: %d x %d, %u colours", printable(shown).c_str(), width,
             height, cloud_colours->count());
    cloud_line[1][0] = '\0';
    if (!range) return;
    const ColourSet& c = *cloud_colours;
    double share = c.pixels() ? 100.0 * c.pixels_inside() / c.pixels() : 0.0;
    snprintf(cloud_line[1], sizeof cloud_line[1], "in %.5g-%.5g,%.5g-%.5g,%.5g-%.5g: %.1f%% of pixels", range->h1,
             range->h2, range->s1, range->s2, range->v1, range->v2, share);
}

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
