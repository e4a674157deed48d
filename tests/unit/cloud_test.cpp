// A camera's frames through the cloud's kept lists: one set of colours after
// another in the two sets the page fills in turn (each frame sharing most of
// its colours with the last), some with a range tested on the colours' listed
// values, a range changed on a frame kept, the view turned and the shape
// changed between some, the picture closed and the next frame filled into
// the set the last one was in. Each frame has exactly the pixels of the same state
// drawn afresh: from a set of its own, with the range's colours found over
// all 2^24 colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <GL/glut.h>

#include "controls/keys.h"
#include "view/state.h"
#include "colour/range.h"
#include "image/colour_set.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "scene/cloud.h"
#include "scene/frame.h"

namespace {

using Picture = std::vector<uint8_t>;

Picture picture()
{
    const uint8_t* p = &canvas_rgba[0][0][0];
    return Picture(p, p + sizeof canvas_rgba);
}

long differing(const Picture& a, const Picture& b)
{
    long n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

// Frame k's colours: 6000 of a fixed run of random ones, starting 2000
// further on each frame.
void fill(ColourSet* set, int frame)
{
    set->clear();
    uint32_t x = 12345;
    for (int i = 0; i < 2000 * frame + 6000; i++) {
        x = x * 1664525u + 1013904223u;
        if (i >= 2000 * frame) set->insert(x >> 8);
    }
}

const HsvRange kRanges[] = {{300.0, 90.0, 20.0, 100.0, 10.0, 100.0},
                            {100.0, 250.0, 0.0, 70.0, 30.0, 90.0},
                            {160.0, 30.0, 40.0, 255.0, 20.0, 240.0, Units::kOpenCv}};

struct Step {
    const char* what;
    int frame;      // the colours shown; -1: the last frame's, kept; -2: none (closed)
    int range;      // index in kRanges; -1: none
    unsigned char key;
    int special;
};

const Step kSteps[] = {
    {"first frame", 0, -1, 0, 0},
    {"a frame with a range", 1, 0, 0, 0},
    {"the frame kept, another range", -1, 1, 0, 0},
    {"turned, a new frame", 2, 1, 0, GLUT_KEY_LEFT},
    {"prism, a new frame", 3, -1, 'p', 0},
    {"a new frame with a range", 4, 0, 0, 0},
    {"the frame kept, turned", -1, 0, 0, GLUT_KEY_UP},
    {"the same range on a new frame", 5, 0, 0, 0},
    {"hexcone again, a new frame", 6, 0, 'p', 0},
    {"the frame kept, the range cleared", -1, -1, 0, 0},
    {"a new frame", 7, -1, 0, 0},
    {"a frame with a range", 8, 1, 0, 0},
    {"a range in 8-bit units through red", -1, 2, 0, 0},
    {"closed", -2, -1, 0, 0},
    {"a new frame in the last one's set", 9, 1, 0, 0},
};

void press(const Step& s)
{
    if (s.special) specialkey(s.special, 0, 0);
    if (s.key) keyboard(s.key, 0, 0);
}

class CloudFrames : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        canvas::reset();
        canvas::st.record = false;
        outline_asked = 1;  // E is bound before the first picture
        for (int r = 0; r < 3; r++) range_colours(kRanges[r], &inside_[r]);
    }
    void TearDown() override
    {
        solid_kept = false;
        outline_asked = 0;
        cloud_colours = nullptr;
        cloud_inside = nullptr;
    }
    void start()
    {
        canvas::View v;
        ASSERT_TRUE(canvas::parse_view(GetParam(), &v));
        canvas::render(v);
    }
    ColourSet inside_[3];
};

TEST_P(CloudFrames, EachFrameIsTheFrameDrawnAfresh)
{
    // Afresh: each frame's colours in a set of their own, drawn whole.
    std::vector<Picture> fresh;
    std::vector<std::unique_ptr<ColourSet>> own;
    start();
    int frame = 0;
    for (const Step& s : kSteps) {
        press(s);
        if (s.frame != -1) frame = s.frame;
        cloud_colours = nullptr;
        if (frame >= 0) {
            own.push_back(std::make_unique<ColourSet>());
            fill(own.back().get(), frame);
            cloud_colours = own.back().get();
            describe_cloud("camera", 80, 60, nullptr);
        }
        cloud_inside = s.range >= 0 ? &inside_[s.range] : nullptr;
        solid_kept = false;
        display();
        fresh.push_back(picture());
    }

    // As the page does: two sets filled in turn (the first after none), a
    // range's colours from the listed values, frames kept.
    ColourSet sets[2], inside;
    start();
    solid_kept = true;
    for (size_t k = 0; k < std::size(kSteps); k++) {
        const Step& s = kSteps[k];
        SCOPED_TRACE(s.what);
        press(s);
        if (s.frame >= 0) {
            ColourSet* filling = cloud_colours == &sets[0] ? &sets[1] : &sets[0];
            fill(filling, s.frame);
            cloud_colours = filling;
            describe_cloud("camera", 80, 60, nullptr);
        } else if (s.frame == -2) {
            cloud_colours = nullptr;
        }
        cloud_inside = nullptr;
        if (s.range >= 0) {
            int n = cloud_points_inside(kRanges[s.range], &inside);
            ASSERT_EQ(uint32_t(n), cloud_colours->count());
            // Exactly the frame's colours in the range, whatever the set held before.
            uint32_t wrong = 0;
            cloud_colours->for_each([&](uint32_t c) { wrong += inside.test(c) != colour_in_range(kRanges[s.range], c); });
            inside.for_each([&](uint32_t c) { wrong += !cloud_colours->test(c); });
            EXPECT_EQ(wrong, 0u);
            cloud_inside = &inside;
        }
        display();
        EXPECT_EQ(differing(fresh[k], picture()), 0);
        // Drawn again in the same state: the kept cloud recorded.
        display();
        EXPECT_EQ(differing(fresh[k], picture()), 0) << "drawn again";
    }
}

// The picture shown beside the solid: a pixel whose colour is outside the
// range has each channel dimmed and keeps its alpha; one inside, and a fully
// transparent one, stay as they are; in place as well as into another copy.
TEST(DimOutside, DimsTheColoursOutsideOnly)
{
    ColourSet inside;
    inside.insert(0x102030);
    inside.insert(0xff00ff);
    const struct {
        uint8_t in[4], out[4];
    } cases[] = {
        {{0x10, 0x20, 0x30, 255}, {0x10, 0x20, 0x30, 255}},
        {{0xff, 0x00, 0xff, 128}, {0xff, 0x00, 0xff, 128}},
        {{0x30, 0x20, 0x10, 255}, {80 + (0x30 - 80) / 4, 80 + (0x20 - 80) / 4, 80 + (0x10 - 80) / 4, 255}},
        {{255, 0, 80, 7}, {80 + 175 / 4, 80 - 80 / 4, 80, 7}},
        {{255, 0, 80, 0}, {255, 0, 80, 0}},
    };
    std::vector<uint8_t> from, expected;
    for (const auto& c : cases) {
        from.insert(from.end(), c.in, c.in + 4);
        expected.insert(expected.end(), c.out, c.out + 4);
    }
    std::vector<uint8_t> to(from.size(), 1);
    dim_outside(from.data(), to.data(), int(std::size(cases)), inside);
    EXPECT_EQ(to, expected);
    dim_outside(from.data(), from.data(), int(std::size(cases)), inside);
    EXPECT_EQ(from, expected);
}

INSTANTIATE_TEST_SUITE_P(Views, CloudFrames, ::testing::Values("outline=1 ith=60 iph=30", "surface=0 ith=75 iph=200"));

}  // namespace
