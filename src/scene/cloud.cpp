#include "scene/cloud.h"

#include <GL/glut.h>

#include <cstdio>
#include <vector>

#include "view/state.h"
#include "colour/colour_text.h"
#include "colour/place.h"
#include "image/colour_set.h"
#include "raster/depth.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "scene/overlay.h"

const ColourSet* cloud_colours = nullptr;
const ColourSet* cloud_inside = nullptr;
char cloud_line[4][96];

void range_colours(const HsvRange& range, ColourSet* inside)
{
    inside->clear();
    for (uint32_t rgb = 0; rgb < ColourSet::kColours; rgb++) {
        double h, s, v;
        rgb_to_hsv(rgb >> 16, rgb >> 8 & 255, rgb & 255, &h, &s, &v);
        if (in_range(range, h, s, v)) inside->insert(rgb);
    }
}

// The points: the colours in increasing order, their places, and, once a
// range has been tested on them, their hue, saturation and value.
static std::vector<uint32_t> point_rgb;
static std::vector<double> point_hsv, point_xyz;
static const ColourSet* listed_of = nullptr;  // the set point_rgb and point_hsv are of
static const ColourSet* places_of = nullptr;  // the set the places are of
static int places_prism = -1;                  // and the shape
long cloud_places_made = 0;

static void list_colours()
{
    point_rgb.clear();
    cloud_colours->for_each([](uint32_t c) { point_rgb.push_back(c); });
}

int cloud_colours_hsv(const uint32_t** rgb, const double** hsv)
{
    if (listed_of != cloud_colours) {
        list_colours();
        point_hsv.resize(point_rgb.size() * 3);
        for (size_t i = 0; i < point_rgb.size(); i++) {
            uint32_t c = point_rgb[i];
            rgb_to_hsv(c >> 16, c >> 8 & 255, c & 255, &point_hsv[3 * i], &point_hsv[3 * i + 1],
                       &point_hsv[3 * i + 2]);
        }
        listed_of = cloud_colours;
    }
    *rgb = point_rgb.data();
    *hsv = point_hsv.data();
    return (int)point_rgb.size();
}

int cloud_points(const uint32_t** rgb, const double** xyz)
{
    if (places_of != cloud_colours || places_prism != prism) {
        if (listed_of == cloud_colours) {
            point_xyz.resize(point_rgb.size() * 3);
            for (size_t i = 0; i < point_rgb.size(); i++) {
                const double* c = &point_hsv[3 * i];
                colour_place(c[0], c[1], c[2], &point_xyz[3 * i], &point_xyz[3 * i + 1], &point_xyz[3 * i + 2]);
            }
        } else {
            list_colours();
            listed_of = nullptr;  // the colours, without their values
            point_xyz.resize(point_rgb.size() * 3);
            for (size_t i = 0; i < point_rgb.size(); i++) {
                uint32_t c = point_rgb[i];
                double h, s, v;
                rgb_to_hsv(c >> 16, c >> 8 & 255, c & 255, &h, &s, &v);
                colour_place(h, s, v, &point_xyz[3 * i], &point_xyz[3 * i + 1], &point_xyz[3 * i + 2]);
            }
        }
        places_of = cloud_colours;
        places_prism = prism;
        cloud_places_made++;
    }
    *rgb = point_rgb.data();
    *xyz = point_xyz.data();
    return (int)point_rgb.size();
}

// Four short lines, so that they keep left of the solid (x < 350): the
// name, cut to 38 characters; size and colours; the range; the share.
void describe_cloud(const std::string& name, int width, int height, const HsvRange* range)
{
    places_of = listed_of = nullptr;
    std::string shown = name.size() > 38 ? name.substr(0, 35) + "..." : name;
    snprintf(cloud_line[0], sizeof cloud_line[0], "%s", printable(shown).c_str());
    snprintf(cloud_line[1], sizeof cloud_line[1], "%d x %d, %u colours", width, height, cloud_colours->count());
    cloud_line[2][0] = cloud_line[3][0] = '\0';
    if (!range) return;
    const ColourSet& c = *cloud_colours;
    double share = c.pixels() ? 100.0 * c.pixels_inside() / c.pixels() : 0.0;
    snprintf(cloud_line[2], sizeof cloud_line[2], "range %.5g-%.5g,%.5g-%.5g,%.5g-%.5g", range->h1, range->h2,
             range->s1, range->s2, range->v1, range->v2);
    snprintf(cloud_line[3], sizeof cloud_line[3], "in range: %.1f%% of pixels", share);
}

// The points depth-tested and sent; with Keep also recorded. Made twice, so
// that a frame that keeps nothing runs the very loop it always did.
template <bool Keep>
static void send_points(const uint32_t* rgb, const double* xyz, int n, const int* shown, const int* dimmed)
{
    const Eye e = eye();
    for (int i = 0; i < n; i++) {
        const double* p = &xyz[3 * i];
        int ix, iy;
        double d;
        zproject(e, p[0], p[1] * e.st, p[1] * e.ct, p[2], &ix, &iy, &d);
        if (!zkeep(ix, iy, d)) continue;
        uint32_t c = rgb[i];
        if (Keep) cloud_keep(ix, iy, c);
        const int* lv = cloud_inside && !cloud_inside->test(c) ? dimmed : shown;
        zdraw(ix, iy, lv[c >> 16], lv[c >> 8 & 255], lv[c & 255]);
    }
}

// The levels of every 8-bit level as a component, on the curve in use, and
// dimmed: one look-up a channel per point.
void draw_cloud()
{
    int shown[256], dimmed[256];
    for (int l = 0; l < 256; l++) {
        shown[l] = level(l / 255.0);
        dimmed[l] = cloud_dim(shown[l]);
    }
    const uint32_t* rgb;
    const double* xyz;
    int n = cloud_points(&rgb, &xyz);
    Kept plan = solid_kept ? kept_cloud_plan(cloud_places_made) : Kept::none;
    if (plan == Kept::lay) {
        kept_cloud_lay(cloud_inside, shown, dimmed);
    } else if (plan == Kept::record) {
        kept_cloud_begin();
        send_points<true>(rgb, xyz, n, shown, dimmed);
        kept_cloud_end(cloud_places_made);
    } else {
        send_points<false>(rgb, xyz, n, shown, dimmed);
    }
}

void draw_cloud_text()
{
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    for (int i = 0; i < 4 && cloud_line[i][0] != '\0'; i++) render_string(0, 150 + 15 * i, cloud_line[i]);
}

void dim_outside(const uint8_t* from, uint8_t* to, int n, const ColourSet& inside)
{
    for (int i = 0; i < 4 * n; i += 4) {
        const uint8_t* p = from + i;
        bool in = p[3] == 0 || inside.test(uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
        for (int c = 0; c < 3; c++) to[i + c] = in ? p[c] : (uint8_t)cloud_dim(p[c]);
        to[i + 3] = p[3];
    }
}
