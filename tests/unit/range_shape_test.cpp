// The range's shape: its light line lies on the region's edges, worked out
// here from the geometry of the hexagon and projected with the view's own
// sines and cosines, and covers them; where the solid hides an edge, the
// line is dashed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "view/state.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "scene/range_shape.h"

namespace {

struct Pixel {
    int x, y;
};

// The hue hexagon's point at hue h (degrees) on the rim of radius 0.5: from
// corner k at 60 k degrees (x = cos, z = -sin) straight to corner k + 1.
void rim(double h, double* x, double* z)
{
    const double pi = std::acos(-1.0);
    int k = std::min(5, (int)(h / 60.0));
    double f = (h - 60.0 * k) / 60.0;
    double a = pi / 3.0 * k, b = pi / 3.0 * (k + 1);
    *x = 0.5 * ((1.0 - f) * std::cos(a) + f * std::cos(b));
    *z = -0.5 * ((1.0 - f) * std::sin(a) + f * std::sin(b));
}

// The pixel of colour (h, s, v) in the current view, s and v 0..1.
Pixel place(double h, double s, double v)
{
    double x, z;
    rim(std::fmod(h, 360.0), &x, &z);
    double r = prism ? s : s * v;
    x *= r;
    z *= r;
    double sx = ixc + (x * cp - z * sp) * scale;
    double sy = iyc - (v * st - (x * sp + z * cp) * ct) * scale;
    return {(int)std::floor(sx + 0.5), (int)std::floor(sy + 0.5)};
}

// Points along the edges of the region: the hue arcs at the corners of
// saturation and value, and the edges along saturation and value at both
// ends of the hue band.
std::vector<Pixel> edges(const HsvRange& r)
{
    std::vector<Pixel> out;
    double span = r.h1 <= r.h2 ? r.h2 - r.h1 : 360.0 - r.h1 + r.h2;
    bool ends = span < 360.0;  // the whole circle has none
    double s[2] = {r.s1 / 100, r.s2 / 100}, v[2] = {r.v1 / 100, r.v2 / 100};
    for (double f = 0; f <= 1.0; f += 1.0 / 4000)
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 2; b++) {
                out.push_back(place(r.h1 + span * f, s[a], v[b]));
                if (ends)
                    for (double h : {r.h1, r.h2}) {
                        out.push_back(place(h, s[0] + (s[1] - s[0]) * f, v[b]));
                        out.push_back(place(h, s[a], v[0] + (v[1] - v[0]) * f));
                    }
            }
    return out;
}

bool white(int x, int y)
{
    canvas::Rgb c = canvas::pixel(x, y);
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// The frame of view 'text' with and without the range: the light pixels the
// range added, and every pixel that is light with it.
void draw(const char* text, const HsvRange& r, std::vector<Pixel>* added, std::vector<bool>* light)
{
    canvas::View v;
    ASSERT_TRUE(canvas::parse_view(text, &v));
    outline_asked = 1;
    canvas::reset();
    canvas::st.record = false;
    range_shown = false;
    canvas::render(v);
    std::vector<canvas::Rgb> before = canvas::frame();
    range_shown = true;
    range_shape = r;
    canvas::render(v);
    range_shown = false;
    outline_asked = 0;
    added->clear();
    light->assign(800 * 600, false);
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            (*light)[y * 800 + x] = white(x, y);
            if (white(x, y) && !(before[y * 800 + x] == canvas::pixel(x, y))) added->push_back({x, y});
        }
}

struct ShapeCase {
    const char* view;
    HsvRange range;
};

TEST(RangeShape, LiesOnTheEdgesOfTheRegionAndCoversThem)
{
    const ShapeCase cases[] = {
        {"ith=60 iph=30", {40.0, 160.0, 20.0, 80.0, 30.0, 90.0}},
        {"ith=60 iph=30", {340.0, 20.0, 50.0, 100.0, 25.0, 100.0}},
        {"prism=1 ith=120 iph=200", {40.0, 160.0, 20.0, 80.0, 30.0, 90.0}},
        {"prism=1 ith=50 iph=300", {340.0, 20.0, 50.0, 100.0, 25.0, 100.0}},
        {"outline=1 ith=20 iph=0", {0.0, 360.0, 40.0, 100.0, 50.0, 100.0}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.view);
        std::vector<Pixel> added;
        std::vector<bool> light;
        draw(c.view, c.range, &added, &light);
        std::vector<Pixel> points = edges(c.range);
        // Every light pixel drawn is within a pixel of the edges.
        std::vector<bool> near(800 * 600, false);
        for (const Pixel& p : points)
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int x = p.x + dx, y = p.y + dy;
                    if (x >= 0 && x < 800 && y >= 0 && y < 600) near[y * 800 + x] = true;
                }
        ASSERT_GT(added.size(), 300u);
        int off = 0;
        for (const Pixel& p : added) off += !near[p.y * 800 + p.x];
        EXPECT_EQ(off, 0) << "of " << added.size();
        // Every point of the edges has the line within three pixels (a
        // dash's gap is four).
        int uncovered = 0;
        for (const Pixel& p : points) {
            bool found = false;
            for (int dy = -3; dy <= 3 && !found; dy++)
                for (int dx = -3; dx <= 3 && !found; dx++) {
                    int x = p.x + dx, y = p.y + dy;
                    found = x >= 0 && x < 800 && y >= 0 && y < 600 && light[y * 800 + x];
                }
            uncovered += !found;
        }
        EXPECT_EQ(uncovered, 0) << "of " << points.size();
    }
}

// A region inside the hexcone, seen through its surface: about half of the
// line is left out (dashes), where the outline hides none of it; a region
// on the top face, seen from above, is drawn whole.
TEST(RangeShape, HiddenPartsAreDashed)
{
    std::vector<Pixel> surface_line, outline_line;
    std::vector<bool> light;
    const HsvRange inside{100.0, 220.0, 30.0, 60.0, 40.0, 70.0};
    draw("ith=60 iph=30", inside, &surface_line, &light);
    draw("outline=1 ith=60 iph=30", inside, &outline_line, &light);
    ASSERT_GT(outline_line.size(), 300u);
    double share = (double)surface_line.size() / outline_line.size();
    EXPECT_GT(share, 0.35);
    EXPECT_LT(share, 0.65);

    const HsvRange top{100.0, 220.0, 30.0, 90.0, 100.0, 100.0};
    draw("ith=20 iph=30", top, &surface_line, &light);
    draw("outline=1 ith=20 iph=30", top, &outline_line, &light);
    ASSERT_GT(outline_line.size(), 300u);
    EXPECT_GT((double)surface_line.size() / outline_line.size(), 0.9);
}

}  // namespace
