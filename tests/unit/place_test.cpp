// The colour place and the read-out, held against the frame that was drawn:
// each pixel the solid lit is probed for the sample that lit it, and that
// sample's colour and place must agree with the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "view/state.h"
#include "colour/conversion.h"
#include "colour/colour_text.h"
#include "colour/place.h"
#include "raster/projection.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "image/colour_set.h"
#include "scene/cloud.h"
#include "scene/probe.h"
#include "scene/readout.h"

namespace {

void draw(const char* text)
{
    canvas::View v;
    ASSERT_TRUE(canvas::parse_view(text, &v)) << text;
    canvas::reset();
    canvas::st.record = false;
    canvas_text_shown = false;
    canvas::render(v);
}

bool drawn(int x, int y)
{
    return canvas_rgba[y][x][3] != 0;
}

// Whether model point (x, y, z) projects to pixel (px, py). A coordinate that
// falls within a hair of a half pixel may round either way: the sample and
// the place are the same point to the last bits, not always to every bit.
bool on_pixel(double x, double y, double z, int px, int py)
{
    double sx = ixc + (x * cp - z * sp) * scale + 0.5;
    double sy = iyc - (y * st - (x * sp + z * cp) * ct) * scale + 0.5;
    auto near = [](double c, int p) {
        return (int)c == p || (std::fabs(c - std::round(c)) < 1e-9 && std::abs((int)std::round(c) - p) <= 1 &&
                               std::abs((int)c - p) <= 1);
    };
    return near(sx, px) && near(sy, py);
}

struct Tally {
    int probed = 0, place_off = 0, level_off = 0, worst_8bit = 0;
};

// Probes every fifth pixel of the solid's box.
Tally probe_view(const char* view)
{
    draw(view);
    Tally t;
    for (int y = 100; y < 600; y += 5)
        for (int x = 340; x < 660; x += 5) {
            Probe p;
            bool found = probe_pixel(x, y, &p);
            EXPECT_EQ(found, drawn(x, y)) << view << " at " << x << ", " << y;
            if (!found || !drawn(x, y)) continue;
            t.probed++;
            const uint8_t* px = canvas_rgba[y][x];
            for (int c = 0; c < 3; c++)
                if (p.shown[c] != px[c]) t.level_off++;
            if (surface == 1) {
                double mx, my, mz;
                colour_place(p.h, p.s, p.v, &mx, &my, &mz);
                if (!on_pixel(mx, my, mz, x, y)) t.place_off++;
                // The place of the pixel's 8-bit colour. On the prism a dark
                // colour's saturation is coarse in 8 bits (black is the whole
                // base), so there only bright colours are held to it.
                double h, s, v;
                rgb_to_hsv(px[0], px[1], px[2], &h, &s, &v);
                if (gammacorr == 1 || tree == 1 || (prism == 1 && v < 0.5)) continue;
                colour_place(h, s, v, &mx, &my, &mz);
                int ix, iy;
                proj(mx, my, mz, &ix, &iy);
                t.worst_8bit = std::max({t.worst_8bit, std::abs(ix - x), std::abs(iy - y)});
            }
        }
    return t;
}

// Surfaces, both shapes, from above, level and below (the base), the tree,
// the wireframe with its grey value axis, the gamma curve.
const char* const views[] = {
    "",
    "prism=1 ith=120 iph=30",
    "prism=1 ith=160 iph=200",
    "ith=0 iph=17",
    "ith=90 iph=300",
    "prism=1 gammacorr=1 ith=40 iph=100",
    "tree=1 ith=60 iph=45",
    "tree=1 prism=1 ith=100 iph=250",
    "surface=0 ith=76 iph=10",
    "surface=0 prism=1 tree=1 ith=30 iph=0",
};

TEST(Probe, FindsTheSampleEachPixelShows)
{
    for (const char* view : views) {
        Tally t = probe_view(view);
        EXPECT_GT(t.probed, 100) << view;
        EXPECT_EQ(t.level_off, 0) << view;
        // The place of a sample's hue, saturation and value is its pixel.
        EXPECT_EQ(t.place_off, 0) << view << " of " << t.probed;
        // 8-bit levels lose up to a level of value (300 / 255 pixels of
        // height) and a little hue: the place of a pixel's colour is near it.
        EXPECT_LE(t.worst_8bit, 2) << view;
    }
}

// Every mode (surfaces and wireframe, hexcone and prism, outer surfaces and
// tree, both colour curves) from random angles: at random pixels the probe
// finds a sample exactly where the frame drew one, with the pixel's levels,
// and the hue, saturation and value it names lie on that pixel.
TEST(Probe, AgreesWithTheFrameAtRandomPixelsInEveryMode)
{
    std::mt19937 rng(1234);
    for (int mode = 0; mode < 16; mode++) {
        char view[96];
        int ith = rng() % 181, iph = rng() % 360;
        snprintf(view, sizeof view, "surface=%d prism=%d tree=%d gammacorr=%d ith=%d iph=%d", mode & 1,
                 mode >> 1 & 1, mode >> 2 & 1, mode >> 3 & 1, ith, iph);
        draw(view);
        std::vector<int> lit;  // y * 800 + x
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 800; x++)
                if (drawn(x, y)) lit.push_back(y * 800 + x);
        ASSERT_FALSE(lit.empty()) << view;
        int probed = 0, level_off = 0, place_off = 0;
        // Lit pixels and any pixels of the solid's box, in turn.
        for (int n = 0; n < 1000; n++) {
            int at = lit[rng() % lit.size()];
            int x = n % 2 ? at % 800 : 250 + rng() % 300, y = n % 2 ? at / 800 : 100 + rng() % 450;
            Probe p;
            bool found = probe_pixel(x, y, &p);
            ASSERT_EQ(found, drawn(x, y)) << view << " at " << x << ", " << y;
            if (!found) continue;
            probed++;
            for (int c = 0; c < 3; c++) level_off += p.shown[c] != canvas_rgba[y][x][c];
            double mx, my, mz;
            colour_place(p.h, p.s, p.v, &mx, &my, &mz);
            place_off += !on_pixel(mx, my, mz, x, y);
        }
        EXPECT_GT(probed, 100) << view;
        EXPECT_EQ(level_off, 0) << view;
        EXPECT_EQ(place_off, 0) << view << " of " << probed;
    }
}

// A cloud of colours, some dimmed by a range: the probe finds the cloud's
// points too, as drawn, where they are in front.
TEST(Probe, FindsTheCloudsPointsAsDrawn)
{
    ColourSet colours, inside;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                uint32_t rgb = uint32_t(r) << 16 | g << 8 | b;
                colours.insert(rgb);
                if (r > g) inside.insert(rgb);
            }
    cloud_colours = &colours;
    cloud_inside = &inside;
    for (const char* view : {"surface=0 ith=60 iph=20", "surface=0 prism=1 gammacorr=1 ith=120 iph=200"}) {
        Tally t = probe_view(view);
        EXPECT_GT(t.probed, 100) << view;
        EXPECT_EQ(t.level_off, 0) << view;
    }
    cloud_colours = nullptr;
    cloud_inside = nullptr;
}

TEST(Place, GreysLieOnTheValueAxis)
{
    for (int shape = 0; shape < 2; shape++)
        for (int l : {0, 1, 128, 254, 255}) {
            prism = shape;
            double h, s, v, x, y, z;
            rgb_to_hsv(l, l, l, &h, &s, &v);
            colour_place(h, s, v, &x, &y, &z);
            EXPECT_EQ(x, 0.0);
            EXPECT_EQ(z, 0.0);
            EXPECT_EQ(y, l / 255.0);
        }
    prism = 0;
}

// The pure hues lie on the hexagon's corners at the top, in both shapes; a
// half-saturated colour lies halfway out on the prism and a quarter out on
// the hexcone at half value.
TEST(Place, CornersAndHalfways)
{
    view_start();
    const char* corners[] = {"red", "yellow", "lime", "cyan", "blue", "magenta"};
    for (int shape = 0; shape < 2; shape++) {
        prism = shape;
        for (int k = 0; k < 6; k++) {
            Colour c;
            std::string error;
            ASSERT_TRUE(parse_colour(corners[k], &c, &error));
            double x, y, z;
            colour_place(c.h, c.s, c.v, &x, &y, &z);
            EXPECT_NEAR(x, 0.5 * std::cos(k * M_PI / 3), 0.0003) << corners[k];
            EXPECT_NEAR(z, -0.5 * std::sin(k * M_PI / 3), 0.0003) << corners[k];
            EXPECT_EQ(y, 1.0);
        }
        double x, y, z;
        colour_place(0.0, 0.5, 0.5, &x, &y, &z);
        EXPECT_DOUBLE_EQ(x, shape ? 0.25 : 0.125);
        EXPECT_EQ(y, 0.5);
    }
    prism = 0;
}

TEST(Readout, NamesTheColourAndSaysWhenGammaIsOn)
{
    Probe p{210.0, 0.5, 0.8, 0.4, 0.6, 0.8, {102, 153, 204}, {170, 203, 231}};
    char buf[160];
    gammacorr = 0;
    readout_text(p, buf, sizeof buf);
    EXPECT_STREQ(buf, "H 210.0\xb0 S 50.0% V 80.0%  R 102 G 153 B 204  #6699cc");
    gammacorr = 1;
    readout_text(p, buf, sizeof buf);
    EXPECT_STREQ(buf, "H 210.0\xb0 S 50.0% V 80.0%  R 102 G 153 B 204  #6699cc (model colour; drawn #aacbe7)");
    gammacorr = 0;
}

}  // namespace
