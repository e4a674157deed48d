#include "scene/cloud.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "view/state.h"
#include "colour/conversion.h"
#include "colour/printable.h"
#include "colour/place.h"
#include "image/colour_set.h"
#include "raster/depth.h"
#include "scene/classes_shown.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "scene/overlay.h"

const ColourSet* cloud_colours = nullptr;
const ColourSet* cloud_inside = nullptr;
char cloud_line[4][96];

void range_colours(const HsvRange& range, ColourSet* inside)
{
    inside->clear();
    for (uint32_t rgb = 0; rgb < ColourSet::kColours; rgb++)
        if (colour_in_range(range, rgb)) inside->insert(rgb);
}

// The points: the colours in increasing order and their places, the first
// npoints of each. The arrays only grow, so that a camera's frames, one set
// after another, allocate nothing.
static std::vector<uint32_t> point_rgb;
static std::vector<double> point_xyz;
static size_t npoints = 0;
static const ColourSet* places_of = nullptr;  // the set the places are of
static int places_prism = -1;                  // and the shape
long cloud_places_made = 0;

template <class T>
static T* room(std::vector<T>& v, size_t n)
{
    if (v.size() < n) v.resize(n);
    return v.data();
}

// Lists the colours and makes their places as list() hands them over, one
// pass over the set: each colour's values are formed once, for its place
// and for place(c, h, s, v)'s answer, which list() passes on. Written
// through pointers rather than a push_back a colour, the room grown as a
// larger set comes.
template <class List, class Place>
static void list_places(List list, Place place)
{
    size_t n = 0, end = std::min(point_rgb.size(), point_xyz.size() / 3);
    uint32_t* out = point_rgb.data();
    double* p = point_xyz.data();
    list([&](uint32_t c) {
        if (n == end) {
            end = 2 * end + 4096;
            out = room(point_rgb, end);
            p = room(point_xyz, 3 * end);
        }
        double h, s, v;
        rgb_to_hsv(c >> 16, c >> 8 & 255, c & 255, &h, &s, &v);
        out[n] = c;
        colour_place(h, s, v, &p[3 * n], &p[3 * n + 1], &p[3 * n + 2]);
        n++;
        return place(c, h, s, v);
    });
    npoints = n;
    places_of = cloud_colours;
    places_prism = prism;
    cloud_places_made++;
}

int cloud_points_inside(const HsvRange& r, ColourSet* inside)
{
    const bool degrees = r.units == Units::kDegrees;
    list_places([&](auto each) { inside->select(*cloud_colours, each); },
                [&](uint32_t c, double h, double s, double v) {
                    return degrees ? in_range(r, h, s, v) : colour_in_range(r, c);
                });
    return (int)npoints;
}

int cloud_points(const uint32_t** rgb, const double** xyz)
{
    if (places_of != cloud_colours || places_prism != prism)
        list_places([](auto each) { cloud_colours->for_each(each); }, [](uint32_t, double, double, double) { return true; });
    *rgb = point_rgb.data();
    *xyz = point_xyz.data();
    return (int)npoints;
}

// Four short lines, so that they keep left of the solid (x < 350): the
// name, cut to 38 characters; size and colours; the range; the share.
void describe_cloud(const std::string& name, int width, int height, const HsvRange* range)
{
    places_of = nullptr;
    std::string shown = name.size() > 38 ? name.substr(0, 35) + "..." : name;
    snprintf(cloud_line[0], sizeof cloud_line[0], "%s", printable(shown).c_str());
    snprintf(cloud_line[1], sizeof cloud_line[1], "%d x %d, %u colours", width, height, cloud_colours->count());
    if (!range) return describe_range(nullptr, 0.0);
    const ColourSet& c = *cloud_colours;
    describe_range(range, c.pixels() ? 100.0 * c.pixels_inside() / c.pixels() : 0.0);
}

void describe_range(const HsvRange* range, double share)
{
    cloud_line[2][0] = cloud_line[3][0] = '\0';
    if (!range) return;
    snprintf(cloud_line[2], sizeof cloud_line[2], "range %.5g-%.5g,%.5g-%.5g,%.5g-%.5g%s%s", range->h1, range->h2,
             range->s1, range->s2, range->v1, range->v2, range->units == Units::kDegrees ? "" : " ",
             range->units == Units::kDegrees ? "" : units_name(range->units));
    snprintf(cloud_line[3], sizeof cloud_line[3], "in range: %.1f%% of pixels", share);
}


// With classes shown, each point's cloud_class_code(), worked out for the
// points and the classes of one change, in room that only grows.
static std::vector<uint32_t> point_code;
static long codes_of_points = -1, codes_of_classes = -1;

static const uint32_t* class_codes(const uint32_t* rgb, int n)
{
    if (codes_of_points != cloud_places_made || codes_of_classes != classes_serial) {
        uint32_t* code = room(point_code, size_t(n));
        for (int i = 0; i < n; i++) code[i] = cloud_class_code(rgb[i]);
        codes_of_points = cloud_places_made;
        codes_of_classes = classes_serial;
    }
    return point_code.data();
}

// The points depth-tested and sent; with Keep also recorded (their own
// colours, which the kept cloud colours as the frame that lays it says);
// with Classes in their classes' colours (code: class_codes()). Made for
// each case, so that a frame that keeps nothing and shows no class runs the
// very loop it always did.
template <bool Keep, bool Classes>
static void send_points(const uint32_t* rgb, const double* xyz, int n, const int* shown, const int* dimmed,
                        const uint32_t* code)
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
        if (Classes) {
            c = code[i];
            const int* lv = c & kClassDimmed ? dimmed : shown;
            zdraw(ix, iy, lv[c >> 16 & 255], lv[c >> 8 & 255], lv[c & 255]);
            continue;
        }
        const int* lv = cloud_inside && !cloud_inside->test(c) ? dimmed : shown;
        zdraw(ix, iy, lv[c >> 16], lv[c >> 8 & 255], lv[c & 255]);
    }
}

template <bool Keep>
static void send_points(const uint32_t* rgb, const double* xyz, int n, const int* shown, const int* dimmed)
{
    if (classes_on())
        send_points<Keep, true>(rgb, xyz, n, shown, dimmed, class_codes(rgb, n));
    else
        send_points<Keep, false>(rgb, xyz, n, shown, dimmed, nullptr);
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
        if (classes_on())
            kept_cloud_lay_classes(shown, dimmed);
        else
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

// A pixel is one 32-bit word, R in its low byte (as ColourSet reads rows),
// dimmed through a table of each level's dimmed level.
static inline uint32_t dimmed_pixel(uint32_t w, const ColourSet& inside, const uint32_t* dim)
{
    bool in = w <= 0xffffff || inside.test(__builtin_bswap32(w) >> 8);
    uint32_t d = dim[w & 255] | dim[w >> 8 & 255] << 8 | dim[w >> 16 & 255] << 16 | (w & 0xff000000u);
    return in ? w : d;
}

static void dim_levels(uint32_t* dim)
{
    for (int l = 0; l < 256; l++) dim[l] = uint32_t(cloud_dim(l));
}

void dim_outside(const uint8_t* from, uint8_t* to, int n, const ColourSet& inside)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pixel is read as one little-endian word");
    uint32_t dim[256];
    dim_levels(dim);
    for (int i = 0; i < n; i++) {
        uint32_t w;
        memcpy(&w, from + 4 * i, 4);
        w = dimmed_pixel(w, inside, dim);
        memcpy(to + 4 * i, &w, 4);
    }
}

void dim_pixels(const uint8_t* from, uint8_t* to, const uint32_t* at, size_t n, const ColourSet& inside)
{
    uint32_t dim[256];
    dim_levels(dim);
    for (size_t k = 0; k < n; k++) {
        uint32_t w;
        memcpy(&w, from + 4 * size_t(at[k]), 4);
        w = dimmed_pixel(w, inside, dim);
        memcpy(to + 4 * size_t(at[k]), &w, 4);
    }
}
