#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/glut.h>

#include "view/state.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "raster/depth.h"
#include "scene/frame.h"

namespace {

using canvas::Call;
using canvas::Op;

canvas::View view(const char* text)
{
    canvas::View v;
    EXPECT_TRUE(canvas::parse_view(text, &v)) << text;
    return v;
}

void draw(const canvas::View& v)
{
    canvas::reset();
    canvas::render(v);
}

// The point batches of the frame, as [begin, end) index pairs into the calls.
std::vector<std::pair<size_t, size_t>> batches()
{
    std::vector<std::pair<size_t, size_t>> out;
    const auto& calls = canvas::st.calls;
    for (size_t i = 0; i < calls.size(); i++)
        if (calls[i].op == Op::Begin) {
            size_t j = i;
            while (calls[j].op != Op::End) j++;
            out.emplace_back(i, j);
        }
    return out;
}

size_t vertices(std::pair<size_t, size_t> b)
{
    size_t n = 0;
    for (size_t i = b.first; i < b.second; i++) n += canvas::st.calls[i].op == Op::Vertex;
    return n;
}

// The index of the solid's batch: the largest one.
size_t solid_batch(const std::vector<std::pair<size_t, size_t>>& bs)
{
    size_t best = 0;
    for (size_t i = 1; i < bs.size(); i++)
        if (vertices(bs[i]) > vertices(bs[best])) best = i;
    return best;
}

TEST(Frame, StartViewOrderOfCalls)
{
    draw(canvas::View{});
    const auto& calls = canvas::st.calls;
    ASSERT_GT(calls.size(), 10u);
    EXPECT_EQ(calls.front(), (Call{Op::Clear, {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(calls[1], (Call{Op::Color, {0.8f, 0.8f, 0.8f, 0, 0, 0}}));
    EXPECT_EQ(calls[calls.size() - 2].op, Op::Flush);
    EXPECT_EQ(calls.back(), (Call{Op::IdleFunc, {0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(canvas::st.idle, nullptr);
    EXPECT_EQ(canvas::st.errors, 0);
    EXPECT_EQ(canvas::only(Op::IdleFunc).size(), 1u);
    EXPECT_EQ(canvas::only(Op::Flush).size(), 1u);

    // One batch: the solid, opened right after the overlay with point size 1.
    auto bs = batches();
    ASSERT_EQ(bs.size(), 1u);
    EXPECT_EQ(calls[bs[0].first - 1], (Call{Op::PointSize, {1, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(calls[bs[0].first - 2].op, Op::BitmapCharacter);
    EXPECT_EQ(bs[0].second, calls.size() - 3);
}

TEST(Frame, OverlayLinesAreExactBytesAtTheirRows)
{
    draw(view("ith=5 iph=359"));
    std::vector<std::pair<int, std::string>> lines;
    for (const Call& c : canvas::st.calls) {
        if (c.op == Op::RasterPos) {
            EXPECT_EQ(c.a[0], 0);
            lines.emplace_back((int)c.a[1], "");
        } else if (c.op == Op::BitmapCharacter) {
            EXPECT_EQ(c.a[0], 1) << "not the 9 x 15 font";
            lines.back().second += (char)(unsigned char)c.a[1];
        }
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {15, "[W/S]:Wireframe/Surface"},
        {30, "[P]:  Pyramid/Prism"},
        {45, "[T]:  Tree/Solid"},
        {60, "[A]:  show/hide Axes"},
        {75, "[1/0]:gamma correction ON/OFF"},
        {105, "th=  5\xb0"},
        {120, "ph=359\xb0"},
    };
    EXPECT_EQ(lines, expected);

    draw(canvas::View{});
    EXPECT_NE(canvas::st.text.find("th= 75\xb0ph=  0\xb0"), std::string::npos);
}

TEST(Frame, OnlyColoursAndVerticesInsideTheSolidBatch)
{
    for (const char* v : {"", "surface=0 axis=1", "prism=1 axis=1 ith=120", "tree=1 surface=0 axis=1"}) {
        SCOPED_TRACE(v);
        draw(view(v));
        auto bs = batches();
        auto solid = bs[solid_batch(bs)];
        for (size_t i = solid.first + 1; i < solid.second; i++) {
            Op op = canvas::st.calls[i].op;
            ASSERT_TRUE(op == Op::Color || op == Op::Vertex) << canvas::describe(canvas::st.calls[i]);
        }
        EXPECT_EQ(canvas::st.errors, 0);
        EXPECT_EQ(canvas::st.calls.back(), (Call{Op::IdleFunc, {0, 0, 0, 0, 0, 0}}));
    }
}

struct AxesCase {
    const char* view;
    size_t lines_behind, lines_in_front;  // batches of gline before and after the solid
};

TEST(Frame, AxesInFrontFollowTheSignOfTheTilt)
{
    const AxesCase cases[] = {
        {"axis=1", 8, 2},               // from above: tip mark again
        {"axis=1 ith=0", 8, 2},
        {"axis=1 ith=90", 8, 2},        // cos is a tiny positive number at 90
        {"axis=1 ith=91", 8, 6},        // from below: the spokes again
        {"axis=1 ith=180 prism=1", 8, 6},
        {"axis=0 ith=91", 0, 0},
        {"axis=0 surface=0", 0, 0},
    };
    for (const AxesCase& c : cases) {
        SCOPED_TRACE(c.view);
        draw(view(c.view));
        auto bs = batches();
        size_t solid = solid_batch(bs);
        bool wire = surface == 0;
        size_t before = solid - (wire ? 1 : 0);  // the grey value axis is a batch too
        EXPECT_EQ(before, c.lines_behind);
        EXPECT_EQ(bs.size() - solid - 1, c.lines_in_front);
        // The axis colour is set before each group of lines.
        if (c.lines_behind) {
            EXPECT_EQ(canvas::st.calls[1], (Call{Op::Color, {0.005f, 0.005f, 0.005f, 0, 0, 0}}));
            EXPECT_EQ(canvas::st.calls[bs[solid].second + 1],
                      (Call{Op::Color, {0.005f, 0.005f, 0.005f, 0, 0, 0}}));
        }
    }
}

TEST(Frame, TipMarkStaysOnTopAtTheStartView)
{
    draw(view("axis=1"));
    int ix, iy;
    proj(0, 1.05, 0, &ix, &iy);
    // The V meets 4 rows below the projected tip, in the axis colour.
    EXPECT_EQ(canvas::pixel(ix, iy + 4), (canvas::Rgb{1, 1, 1}));
    EXPECT_EQ(canvas::pixel(ix - 3, iy - 4), (canvas::Rgb{1, 1, 1}));
    EXPECT_EQ(canvas::pixel(ix + 3, iy - 4), (canvas::Rgb{1, 1, 1}));
}

struct GreyCase {
    const char* view;
    int bottom, top;  // levels of the first and last sample
};

TEST(Frame, GreyValueAxisRunsUpColumn500)
{
    const GreyCase cases[] = {{"surface=0", 1, 255}, {"surface=0 gammacorr=1", 0, 254},
                              {"surface=0 ith=150 iph=33", 1, 255}};
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.view);
        draw(view(c.view));
        auto bs = batches();
        ASSERT_EQ(bs.size(), 2u);
        auto grey = bs[0];
        std::vector<Call> calls(canvas::st.calls.begin() + grey.first + 1,
                                canvas::st.calls.begin() + grey.second);
        ASSERT_EQ(calls.size(), 802u);
        float bottom = (float)(c.bottom / 255.0), top = (float)(c.top / 255.0);
        EXPECT_EQ(calls[0], (Call{Op::Color, {bottom, bottom, bottom, 0, 0, 0}}));
        EXPECT_EQ(calls[1], (Call{Op::Vertex, {500, 440, 0, 0, 0, 0}}));
        EXPECT_EQ(calls[800], (Call{Op::Color, {top, top, top, 0, 0, 0}}));
        for (size_t i = 1; i < calls.size(); i += 2) {
            EXPECT_EQ(calls[i].a[0], 500);
            EXPECT_GE(calls[i].a[1], 140);
            EXPECT_LE(calls[i].a[1], 440);
        }
    }
    // Seen from straight above all samples share one pixel: the last sets it.
    draw(view("surface=0 ith=0"));
    EXPECT_EQ(canvas::pixel(500, 440), (canvas::Rgb{255, 255, 255}));
    EXPECT_EQ(zbuf[500][440], 1.0f);
}

TEST(Frame, GreyValueAxisHidesOnlyBehindNearerSamples)
{
    // From the side the axis is inside the solid's outline; wireframe lines
    // in front cover it, the gaps between them let it through.
    draw(view("surface=0 ith=90 iph=10"));
    int grey = 0;
    for (int y = 140; y <= 440; y++) {
        canvas::Rgb p = canvas::pixel(500, y);
        grey += p.r == p.g && p.g == p.b && p.r > 0;
    }
    EXPECT_GT(grey, 150);
    EXPECT_LT(grey, 301);
}

}  // namespace
