// The kept solid: a frame that lays the kept copy of the solid's pixels and
// depths gives exactly the picture of a whole frame, in every mode and
// after every change that keeps the view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <GL/glut.h>

#include "controls/keys.h"
#include "controls/mouse.h"
#include "view/state.h"
#include "image/colour_set.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "scene/cloud.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "scene/marks.h"
#include "scene/range_shape.h"
#include "scene/readout.h"

namespace {

using Picture = std::vector<uint8_t>;

Picture picture()
{
    const uint8_t* p = &canvas_rgba[0][0][0];
    return Picture(p, p + sizeof canvas_rgba);
}

// Where two pictures differ: the count and the first pixel, or "".
std::string differences(const Picture& a, const Picture& b)
{
    long n = 0, first = -1;
    for (size_t i = 0; i < a.size(); i += 4)
        if (memcmp(&a[i], &b[i], 4) != 0 && n++ == 0) first = (long)i / 4;
    if (n == 0) return "";
    return std::to_string(n) + " pixels differ, the first at (" + std::to_string(first % 800) + ", " +
           std::to_string(first / 800) + ")";
}

// The frame drawn whole, then three times with the solid kept: a view new
// to the last frame is drawn whole, a second frame of it records, and the
// third at the latest lays the kept copy (of the cloud too). Each has the
// whole frame's pixels.
void whole_and_kept(const char* what)
{
    solid_kept = false;
    display();
    Picture whole = picture();
    solid_kept = true;
    for (int i = 0; i < 3; i++) {
        if (i == 2) {
            EXPECT_TRUE(kept_matches()) << what;
            if (cloud_colours) {
                EXPECT_TRUE(kept_cloud_matches(cloud_places_made)) << what;
            }
        }
        display();
        EXPECT_EQ(differences(whole, picture()), "") << what << ", frame " << i;
    }
    solid_kept = false;
}

class KeptSolid : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas::reset();
        canvas::st.record = false;
        outline_asked = 1;  // E is bound without a picture
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 17) {
                    uint32_t c = uint32_t(r) << 16 | g << 8 | b;
                    colours_.insert(c);
                    if (g > b) inside_.insert(c);
                    if (r > g) reds_.insert(c);
                }
    }
    void TearDown() override
    {
        solid_kept = false;
        outline_asked = 0;
        range_shown = false;
        cloud_colours = nullptr;
        cloud_inside = nullptr;
        while (nmarks > 0) remove_mark(0);
        readout_shown = 0;
    }
    ColourSet colours_, inside_, reds_;
};

// Each view is drawn (and recorded) once, then changed step by step without
// a change of view: a range, a picture's cloud, new ranges dimming it (the
// kept cloud recoloured), another picture's cloud at the same view, marks,
// the axes (drawn around the solid, not part of it), a read-out; a turn
// then changes the view, and the frame records anew.
TEST_F(KeptSolid, LaidFrameEqualsTheWholeFrame)
{
    const char* const modes[] = {"surface=1", "surface=0", "outline=1"};
    const char* const shapes[] = {"prism=0 tree=0", "prism=1 tree=0", "tree=1 prism=1"};
    int n = 0;
    for (const char* mode : modes)
        for (const char* shape : shapes)
            for (int gamma = 0; gamma < 2; gamma++)
                for (int axes = 0; axes < 2; axes++, n++) {
                    std::string text = std::string(mode) + " " + shape + " gammacorr=" + std::to_string(gamma) +
                                       " axis=" + std::to_string(axes) + " ith=" +
                                       std::to_string(40 + 13 * n % 120) + " iph=" + std::to_string(37 * n % 360);
                    SCOPED_TRACE(text);
                    canvas::View v;
                    ASSERT_TRUE(canvas::parse_view(text, &v));
                    range_shown = false;
                    cloud_colours = nullptr;
                    cloud_inside = nullptr;
                    while (nmarks > 0) remove_mark(0);

                    solid_kept = true;
                    canvas::render(v);
                    whole_and_kept("the view");
                    range_shown = true;
                    range_shape = HsvRange{340.0, 20.0, 50.0, 100.0, 25.0, 100.0};
                    whole_and_kept("range");
                    cloud_colours = &colours_;
                    whole_and_kept("cloud");
                    cloud_inside = &inside_;
                    range_shape = HsvRange{90.0, 200.0, 10.0, 60.0, 30.0, 90.0};
                    whole_and_kept("cloud dimmed by a new range");
                    // Only the colours change: the first kept frame lays the cloud.
                    const struct {
                        const char* what;
                        const ColourSet* inside;
                    } ranges[] = {{"another range", &reds_}, {"range cleared", nullptr}, {"range again", &inside_}};
                    for (const auto& r : ranges) {
                        cloud_inside = r.inside;
                        EXPECT_TRUE(kept_cloud_matches(cloud_places_made)) << r.what;
                        whole_and_kept(r.what);
                    }
                    cloud_colours = &reds_;
                    whole_and_kept("another picture's cloud");
                    cloud_colours = &colours_;
                    whole_and_kept("the first picture's cloud again");
                    std::string error;
                    ASSERT_TRUE(add_mark("orange", &error));
                    ASSERT_TRUE(add_mark("hsv(200, 30%, 60%)", &error));
                    whole_and_kept("marks");
                    keyboard('a', 0, 0);
                    whole_and_kept("axes toggled");
                    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 500, 330);
                    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 500, 330);
                    EXPECT_EQ(readout_shown, 1);
                    whole_and_kept("read-out");
                    specialkey(GLUT_KEY_LEFT, 0, 0);
                    whole_and_kept("turned");
                }
}

// A change of anything the solid depends on draws it and the cloud whole
// again; the copies are recorded by the next frame of the same view, and
// laid after.
TEST_F(KeptSolid, ANewViewIsNotLaidFromTheOldCopy)
{
    canvas::View v;
    ASSERT_TRUE(canvas::parse_view("surface=0 ith=50 iph=10", &v));
    solid_kept = true;
    canvas::render(v);
    cloud_colours = &colours_;
    cloud_inside = &inside_;
    display();
    const struct {
        const char* what;
        unsigned char key;
        int special;
    } changes[] = {{"turn", 0, GLUT_KEY_RIGHT}, {"tilt", 0, GLUT_KEY_UP}, {"surface", 's', 0},
                   {"wireframe", 'w', 0},        {"outline", 'e', 0},        {"prism", 'p', 0},
                   {"tree", 't', 0},             {"gamma", '1', 0}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        if (c.special)
            specialkey(c.special, 0, 0);
        else
            keyboard(c.key, 0, 0);
        EXPECT_FALSE(kept_matches());
        solid_kept = true;
        display();
        EXPECT_FALSE(kept_matches()) << "a new view is not recorded";
        EXPECT_FALSE(kept_cloud_matches(cloud_places_made)) << "nor its cloud";
        display();
        EXPECT_TRUE(kept_matches());
        EXPECT_TRUE(kept_cloud_matches(cloud_places_made));
        display();
        Picture kept = picture();
        solid_kept = false;
        display();
        EXPECT_EQ(differences(kept, picture()), "");
    }
}

}  // namespace
