// The outline view: E binds only with a picture or --outline, W and S leave
// it; its pixels are the solid's colours at their places, which the read-out
// finds again; the command lines that ask for it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <GL/glut.h>

#include "controls/keys.h"
#include "app/options.h"
#include "controls/shell.h"
#include "view/state.h"
#include "colour/place.h"
#include "image/colour_set.h"
#include "raster/projection.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "scene/cloud.h"
#include "scene/frame.h"
#include "scene/probe.h"
#include "snapshot/options.h"

namespace {

using canvas::Op;

// Each test starts from a reset canvas; the globals the tests set are put back to 0 or null in
// TearDown, so a later test does not inherit the outline or a cloud.
class Outline : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas::reset();
        // One colour is enough for cloud_colours to count as a picture being loaded.
        colours_.insert(0x336699);
    }
    void TearDown() override
    {
        cloud_colours = nullptr;
        outline_asked = 0;
        outline = 0;
    }
    // Presses a key from the current state: the calls it made.
    size_t press(unsigned char key)
    {
        // Clearing the log first makes the count this key's alone: 1 means the key changed the
        // view and installed idle, 0 means it did nothing.
        canvas::st.calls.clear();
        keyboard(key, 0, 0);
        return canvas::st.calls.size();
    }
    ColourSet colours_;
};

TEST_F(Outline, EIsUnboundWithoutAPicture)
{
    canvas::apply(canvas::View{});
    for (unsigned char k : {'E', 'e'}) {
        EXPECT_EQ(press(k), 0u);
        EXPECT_EQ(outline, 0);
    }
    canvas::render(canvas::View{});
    // The help text drawn by render lists [E] only when E is bound.
    EXPECT_EQ(canvas::st.text.find("[E]"), std::string::npos);
}

TEST_F(Outline, EWithAPictureOrAskedForAndWAndSLeaveIt)
{
    for (int asked = 0; asked < 2; asked++) {
        SCOPED_TRACE(asked ? "--outline" : "a picture");
        cloud_colours = asked ? nullptr : &colours_;
        outline_asked = asked;
        canvas::apply(canvas::View{});
        EXPECT_EQ(press('E'), 1u);
        EXPECT_EQ(outline, 1);
        EXPECT_EQ(canvas::st.idle, &idle);
        // E again while in the outline changes nothing, so no call is logged.
        EXPECT_EQ(press('e'), 0u) << "already the outline";
        EXPECT_EQ(press('W'), 1u);
        EXPECT_EQ(outline, 0);
        EXPECT_EQ(surface, 0);
        // From the wireframe, E enters the outline again, and s then leaves it for the surface.
        EXPECT_EQ(press('e'), 1u);
        EXPECT_EQ(press('s'), 1u);
        EXPECT_EQ(outline, 0);
        EXPECT_EQ(surface, 1);
        EXPECT_EQ(press('S'), 0u);

        canvas::st.calls.clear();
        display();
        std::vector<std::pair<int, std::string>> lines;
        for (const canvas::Call& c : canvas::st.calls) {
            // A RasterPos starts a new text line at height a[1]; each BitmapCharacter after it
            // adds one character to that line.
            if (c.op == Op::RasterPos) lines.emplace_back((int)c.a[1], "");
            if (c.op == Op::BitmapCharacter) lines.back().second += (char)(unsigned char)c.a[1];
        }
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(lines[5], (std::pair<int, std::string>{90, "[E]:  Edges only (outline)"}));
    }
}

// The standard formula for the colour of hue h, saturation s, value v.
void hsv_colour(double h, double s, double v, double c[3])
{
    // For h 90, s 1, v 1: hp is 1.5, x is 1 - |1.5 - 1| = 0.5, k is 1, giving the colour (0.5, 1,
    // 0).
    double hp = std::fmod(h, 360.0) / 60.0;
    double x = 1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0);
    double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    // min keeps the row index within the six rows of rgb.
    int k = std::min(5, (int)hp);
    for (int i = 0; i < 3; i++) c[i] = v * (1.0 - s) + v * s * rgb[k][i];
}

// Every pixel the outline (and a cloud inside it) lit is found again by the
// read-out with exactly its levels; a pixel of the outline itself shows the
// colour of the read-out's hue, saturation and value, within a level, and
// lies where that colour's place projects.
TEST_F(Outline, PixelsAreTheSolidsColoursAtTheirPlaces)
{
    // 216 colours, with each level one of 20, 60, 100, 140, 180 or 220.
    ColourSet cloud;
    for (int r = 20; r < 240; r += 40)
        for (int g = 20; g < 240; g += 40)
            for (int b = 20; b < 240; b += 40) cloud.insert(uint32_t(r) << 16 | g << 8 | b);
    for (const char* text : {"outline=1 ith=60 iph=30", "outline=1 prism=1 ith=120 iph=200",
                             "outline=1 tree=1 ith=40 iph=100 gammacorr=1", "outline=1 tree=1 prism=1 ith=80"}) {
        SCOPED_TRACE(text);
        for (const ColourSet* c : {(const ColourSet*)nullptr, (const ColourSet*)&cloud}) {
            canvas::View v;
            ASSERT_TRUE(canvas::parse_view(text, &v));
            cloud_colours = c;
            outline_asked = 1;
            canvas::reset();
            canvas::st.record = false;
            // With the text hidden, only the solid and the cloud light pixels, so every lit pixel
            // should be found by the probe.
            canvas_text_shown = false;
            canvas::render(v);
            int drawn = 0, colour_off = 0, place_off = 0;
            for (int y = 0; y < 600; y++)
                for (int x = 0; x < 800; x++) {
                    bool lit = canvas_rgba[y][x][3] != 0;
                    // Unlit pixels are sampled, about one in 29, to check that the probe finds
                    // nothing there.
                    if (!lit && (x + 3 * y) % 29 != 0) continue;  // some of the background
                    Probe p;
                    bool found = probe_pixel(x, y, &p);
                    ASSERT_EQ(found, lit) << x << ", " << y;
                    if (!found) continue;
                    drawn++;
                    for (int ch = 0; ch < 3; ch++) ASSERT_EQ(p.shown[ch], canvas_rgba[y][x][ch]) << x << ", " << y;
                    // With a cloud, lit pixels may be cloud points rather than outline; at
                    // saturation 0 the hue is undefined, so neither the colour nor the place can
                    // be worked out from it.
                    if (c || p.s == 0.0) continue;  // the cloud's points; the grey axis
                    double want[3];
                    hsv_colour(p.h, p.s, p.v, want);
                    // A channel may be off by one level; the extra 0.000001 absorbs floating-point
                    // error.
                    for (int ch = 0; ch < 3; ch++) colour_off += std::abs(p.model[ch] - want[ch] * 255.0) > 1.000001;
                    double mx, my, mz;
                    colour_place(p.h, p.s, p.v, &mx, &my, &mz);
                    int ix, iy;
                    proj(mx, my, mz, &ix, &iy);
                    // The place is checked to within one pixel each way.
                    place_off += std::abs(ix - x) > 1 || std::abs(iy - y) > 1;
                }
            EXPECT_GT(drawn, 1000);
            // The canvas has 480000 pixels, so fewer than 20000 lit ones means lines rather than
            // filled faces.
            EXPECT_LT(drawn, 20000) << "an outline, not surfaces";
            EXPECT_EQ(colour_off, 0);
            EXPECT_EQ(place_off, 0);
        }
    }
}

TEST(OutlineOptions, ViewerAndSnapshotCommandLines)
{
    outline = outline_asked = 0;
    char a0[] = "hsv-viewer", a1[] = "--outline", a2[] = "-sync";
    char* argv[] = {a0, a1, a2, nullptr};
    int argc = 3;
    ViewerOptions vo;
    std::string error;
    ASSERT_TRUE(take_options(&argc, argv, &vo, &error)) << error;
    // --outline is consumed and -sync is left for the toolkit, so argc drops from 3 to 2.
    EXPECT_EQ(argc, 2);
    EXPECT_EQ(outline, 1);
    EXPECT_EQ(outline_asked, 1);
    outline = outline_asked = 0;

    struct Case {
        std::vector<std::string> args;
        int ok, surface, outline, asked;
    };
    // An image alone makes the outline the default without asking for it; --surface or --wireframe
    // overrides that, but combined with --outline it is refused.
    const Case cases[] = {
        {{"--outline"}, 1, 1, 1, 1},
        {{"--image", "p.png"}, 1, 1, 1, 0},
        {{"--image", "p.png", "--outline"}, 1, 1, 1, 1},
        {{"--image", "p.png", "--surface"}, 1, 1, 0, 0},
        {{"--image", "p.png", "--wireframe"}, 1, 0, 0, 0},
        {{"--wireframe"}, 1, 0, 0, 0},
        {{"--outline", "--surface"}, 0, 0, 0, 0},
        {{"--wireframe", "--outline"}, 0, 0, 0, 0},
        {{"--outline=1"}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case gets an output file, so success or failure depends only on the view options.
        args.insert(args.end(), {"-o", "out.png"});
        SCOPED_TRACE(args[0] + " " + (args.size() > 3 ? args[1] + " " + args[2] : ""));
        Options o;
        outline_asked = 0;
        bool ok = parse_options(args, &o, &error);
        EXPECT_EQ(ok, (bool)c.ok) << error;
        if (!ok) {
            // A refusal is reported as one line of message.
            EXPECT_EQ(error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(o.view.surface, c.surface);
        EXPECT_EQ(o.view.outline, c.outline);
        EXPECT_EQ(outline_asked, c.asked);
    }
    outline_asked = 0;
}

}  // namespace
