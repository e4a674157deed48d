#include <gtest/gtest.h>

#include "recording/canvas.h"
#include "recording/view.h"

namespace {

using canvas::Rgb;

void draw(const char* text)
{
    canvas::View v;
    ASSERT_TRUE(canvas::parse_view(text, &v)) << text;
    canvas::reset();
    canvas::st.record = false;
    canvas_text_shown = false;  // the solid alone
    canvas::render(v);
}

bool has_pixel(Rgb colour)
{
    for (const Rgb& p : canvas::frame())
        if (p == colour) return true;
    return false;
}

int brightest_channel()
{
    int m = 0;
    for (const Rgb& p : canvas::frame()) m = std::max({m, (int)p.r, (int)p.g, (int)p.b});
    return m;
}

struct HueCase {
    const char* view;
    Rgb present;
    int brightest;
};

// The rim corners carry the pure hues: full level 255 on the linear scale,
// 254 on the gamma curve, which no input in [0, 1] takes beyond.
TEST(Solid, PureHueCornersOnBothColourPaths)
{
    const HueCase cases[] = {
        {"ith=15 iph=90", {255, 255, 0}, 255},
        {"ith=15 iph=90 gammacorr=1", {254, 254, 0}, 254},
        {"ith=0 tree=1", {0, 255, 255}, 255},
        {"ith=0 tree=1 gammacorr=1", {0, 254, 254}, 254},
    };
    for (const HueCase& c : cases) {
        SCOPED_TRACE(c.view);
        draw(c.view);
        EXPECT_TRUE(has_pixel(c.present));
        EXPECT_EQ(brightest_channel(), c.brightest);
    }
}

TEST(Solid, TopFaceCentreIsWhiteFromAbove)
{
    // Seen straight down every top-face sample has depth 1: the first drawn,
    // the centre of sector 0 at level 0, keeps the centre pixel.
    draw("ith=0");
    EXPECT_EQ(canvas::pixel(500, 440), (Rgb{255, 255, 255}));
    draw("ith=0 gammacorr=1");
    EXPECT_EQ(canvas::pixel(500, 440), (Rgb{254, 254, 254}));
}

struct BaseCase {
    const char* view;
    bool black;  // is (530, 400), a point of the base seen from below, black?
};

TEST(Solid, BaseOnlyForTheSolidPrismInSurfaceMode)
{
    const BaseCase cases[] = {
        {"prism=1 ith=180", true},
        {"prism=1 ith=150 iph=20", true},
        {"prism=0 ith=180", false},
        {"prism=1 surface=0 ith=180", false},
        {"prism=1 tree=1 ith=180", false},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.view);
        draw(c.view);
        EXPECT_EQ(canvas::pixel(530, 400) == (Rgb{0, 0, 0}), c.black);
    }
}

TEST(Solid, PrismMovesSamplesButKeepsTheTopFace)
{
    // From straight above only the top face shows, identical for both shapes:
    // the prism's base lies under it and stays hidden.
    draw("ith=0");
    auto pyramid = canvas::frame();
    draw("ith=0 prism=1");
    EXPECT_TRUE(pyramid == canvas::frame());
    // From the side the walls differ.
    draw("ith=90");
    pyramid = canvas::frame();
    draw("ith=90 prism=1");
    EXPECT_FALSE(pyramid == canvas::frame());
}

TEST(Solid, EverySampleStaysInsideItsBox)
{
    // The solid stays in columns 350..650 and rows 105..590 in every view.
    for (const char* v : {"ith=0", "ith=90 iph=30", "ith=180 prism=1", "ith=45 iph=300 prism=1 tree=1",
                          "ith=120 iph=77 prism=1"}) {
        SCOPED_TRACE(v);
        draw(v);
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 800; x++) {
                if (x >= 350 && x <= 650 && y >= 105 && y <= 590) continue;
                ASSERT_EQ(canvas::pixel(x, y), (Rgb{80, 80, 80})) << x << "," << y;
            }
    }
}

}  // namespace
