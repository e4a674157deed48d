// Colour classes in the solid: a class's outline is the line the range's
// shape draws for the class's range, its core in the class's colour; the
// cloud's points are in their classes' colours, the rest dimmed, in a frame
// drawn whole or laid from the kept cloud, and anew when the classes change;
// the selected class is left to the range's shape, and no class leaves
// every call as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "view/state.h"
#include "colour/classes.h"
#include "image/colour_set.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "scene/classes_shown.h"
#include "scene/cloud.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "scene/probe.h"
#include "scene/range_shape.h"

namespace {

using Picture = std::vector<uint8_t>;

// The frame of the state as it stands.
Picture frame()
{
    display();
    const uint8_t* p = &canvas_rgba[0][0][0];
    return Picture(p, p + sizeof canvas_rgba);
}

const uint8_t* at(const Picture& p, int x, int y)
{
    return &p[(size_t(y) * 800 + x) * 4];
}

ColourClasses classes(const std::string& text)
{
    ColourClasses c;
    std::string error;
    EXPECT_TRUE(parse_classes(text, &c, &error)) << error;
    return c;
}

class ClassesShown : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas::reset();
        canvas::st.record = false;
        outline_asked = 1;
    }
    void TearDown() override
    {
        classes_shown = nullptr;
        class_selected = 0;
        classes_changed();
        range_shown = false;
        cloud_colours = nullptr;
        cloud_inside = nullptr;
        solid_kept = false;
        outline_asked = 0;
        canvas::st.record = true;
    }
    void show(const ColourClasses* c)
    {
        classes_shown = c;
        classes_changed();
    }
    void start(const char* view)
    {
        canvas::View v;
        ASSERT_TRUE(canvas::parse_view(view, &v)) << view;
        canvas::render(v);
    }
};

// The same class in degrees and in OpenCV's units: its middle, hue 120,
// saturation 70%, value 80%, is (61, 204, 61). The outline has the range's
// shape's every pixel, dashes and dark edge included, with the light core
// in that colour.
TEST_F(ClassesShown, OutlineIsTheRangesShapeInTheClassColour)
{
    const ColourClasses kinds[] = {classes("units degrees\ngreen 100-140,40-100,60-100\n"),
                                   classes("units opencv\ngreen 50-70,102-255,153-255\n")};
    const char* const views[] = {"ith=60 iph=30", "outline=1 ith=20 iph=0", "tree=1 prism=1 ith=70 iph=120",
                                 "surface=0 ith=40 iph=300"};
    const uint8_t core[3] = {61, 204, 61};
    for (const ColourClasses& c : kinds)
        for (const char* view : views) {
            SCOPED_TRACE(std::string(view) + ", units " + units_name(c.units));
            start(view);
            range_shown = true;
            range_shape = range_in_degrees(c.list[0].range);
            Picture shape = frame();
            range_shown = false;
            show(&c);
            Picture outline = frame();
            show(nullptr);
            long cores = 0, others = 0;
            for (int y = 0; y < 600; y++)
                for (int x = 0; x < 800; x++) {
                    const uint8_t *a = at(shape, x, y), *b = at(outline, x, y);
                    if (memcmp(a, b, 3) == 0) continue;
                    bool white = a[0] == 255 && a[1] == 255 && a[2] == 255;
                    if (white && memcmp(b, core, 3) == 0)
                        cores++;
                    else
                        others++;
                }
            EXPECT_GT(cores, 300);
            EXPECT_EQ(others, 0);
        }
}

// The selected class is the range's shape: its outline is not drawn again.
// Classes set but empty are no classes.
TEST_F(ClassesShown, SelectedClassAndNoClassesAddNoCall)
{
    ColourClasses one = classes("units degrees\nred 340-20,50-100,25-100\n"), none;
    start("ith=60 iph=30");
    canvas::st.record = true;
    auto calls = [] {
        canvas::st.calls.clear();
        display();
        return canvas::st.calls;
    };
    std::vector<canvas::Call> bare = calls();
    range_shown = true;
    range_shape = one.list[0].range;
    std::vector<canvas::Call> shape = calls();
    show(&one);
    class_selected = 1;
    EXPECT_TRUE(calls() == shape);
    class_selected = 0;
    EXPECT_FALSE(calls() == shape);
    range_shown = false;
    show(&none);
    EXPECT_TRUE(calls() == bare);
}

// A point sent in the frame's batch of the solid and the cloud, and the
// levels it was sent in.
struct Sent {
    int x, y;
    int level[3];
};

// The largest batch of the frame (the solid's samples, then the cloud's
// points), recorded.
std::vector<Sent> batch()
{
    canvas::st.record = true;
    canvas::st.calls.clear();
    display();
    canvas::st.record = false;
    std::vector<Sent> best, now;
    int level[3] = {0, 0, 0};
    for (const canvas::Call& c : canvas::st.calls) {
        if (c.op == canvas::Op::Begin) now.clear();
        if (c.op == canvas::Op::Color)
            for (int i = 0; i < 3; i++) level[i] = int(std::lround(c.a[i] * 255.0));
        if (c.op == canvas::Op::Vertex) now.push_back({int(c.a[0]), int(c.a[1]), {level[0], level[1], level[2]}});
        if (c.op == canvas::Op::End && now.size() > best.size()) best = now;
    }
    return best;
}

// With classes, the batch's points are those sent without them (own), in
// the same order at the same pixels: the solid's samples (as many as the
// batch without the cloud has) as they were, then each of the cloud's
// points in its class's colour (by hand: colours[class - 1]), or its own
// dimmed. The read-out's drawn colour is that of the last point sent to its
// pixel. Returns the points in a class's colour.
long check_cloud(const std::vector<Sent>& got, const std::vector<Sent>& own, size_t solid, const ColourClasses& c,
                 const std::vector<std::vector<int>>& colours)
{
    EXPECT_EQ(got.size(), own.size());
    if (got.size() != own.size() || got.size() <= solid) return 0;
    long in_class = 0;
    std::vector<int> last(800 * 600, -1);
    for (size_t i = 0; i < got.size(); i++) {
        const Sent &g = got[i], &o = own[i];
        if (g.x != o.x || g.y != o.y) {
            ADD_FAILURE() << "point " << i << " at " << g.x << "," << g.y << ", not " << o.x << "," << o.y;
            return 0;
        }
        last[g.y * 800 + g.x] = int(i);
        int want[3];
        int k = i < solid ? 0 : class_of(c, uint32_t(o.level[0]) << 16 | o.level[1] << 8 | o.level[2]);
        for (int j = 0; j < 3; j++) want[j] = i < solid ? o.level[j] : k ? colours[k - 1][j] : cloud_dim(o.level[j]);
        EXPECT_TRUE(memcmp(g.level, want, sizeof want) == 0)
            << (i < solid ? "solid" : "class " + std::to_string(k)) << " at " << g.x << "," << g.y << ": "
            << g.level[0] << " " << g.level[1] << " " << g.level[2];
        in_class += k != 0;
    }
    long probed = 0;
    for (size_t i = solid; i < got.size(); i += 29) {
        const Sent& s = got[size_t(last[got[i].y * 800 + got[i].x])];
        Probe p;
        bool hit = probe_pixel(s.x, s.y, &p);
        EXPECT_TRUE(hit && memcmp(p.shown, s.level, sizeof s.level) == 0) << s.x << "," << s.y;
        probed++;
    }
    EXPECT_GT(probed, 0);
    return in_class;
}

// The classes' colours by hand: red hue 0, green 120, blue 240, all at
// saturation and value 65% (166 and 58).
TEST_F(ClassesShown, CloudInClassColoursWholeKeptAndChanged)
{
    ColourSet colours;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) colours.insert(uint32_t(r) << 16 | g << 8 | b);
    ColourClasses c = classes("units degrees\nred 340-20,30-100,30-100\ngreen 90-150,30-100,30-100\n");
    const std::vector<std::vector<int>> shades = {{166, 58, 58}, {58, 166, 58}};
    const std::vector<std::vector<int>> moved = {{166, 58, 58}, {58, 58, 166}};
    for (const char* view : {"outline=1 ith=50 iph=200", "surface=0 prism=1 ith=70 iph=30", "ith=40 iph=100"}) {
        SCOPED_TRACE(view);
        start(view);
        size_t solid = batch().size();
        cloud_colours = &colours;
        std::vector<Sent> own = batch();
        show(&c);
        EXPECT_GT(check_cloud(batch(), own, solid, c, shades), 20);
        Picture whole = frame();
        // Frames of the same view with the solid kept: the second records,
        // the third lays the kept cloud in the classes' colours.
        solid_kept = true;
        for (int i = 0; i < 3; i++) EXPECT_TRUE(frame() == whole) << "kept frame " << i;
        EXPECT_TRUE(kept_cloud_matches(cloud_places_made));
        // The second class moved to blue: the kept cloud is laid in the new
        // colours, as a whole frame draws them.
        c.list[1].range = HsvRange{200.0, 280.0, 30.0, 100.0, 30.0, 100.0};
        classes_changed();
        Picture laid = frame();
        solid_kept = false;
        EXPECT_TRUE(frame() == laid);
        EXPECT_FALSE(laid == whole);
        EXPECT_GT(check_cloud(batch(), own, solid, c, moved), 20);
        c.list[1].range = HsvRange{90.0, 150.0, 30.0, 100.0, 30.0, 100.0};
        show(nullptr);
        cloud_colours = nullptr;
    }
}

}  // namespace
