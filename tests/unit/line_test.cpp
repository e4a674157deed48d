/*
 * Tests gline, which draws a line as one batch of size-1 points: PointSize 1, Begin, one Vertex
 * per pixel, then End. The line is clipped to the 800 by 600 canvas, and swapping its ends gives
 * the same points in the same order. A line wholly off the canvas makes no call at all, and a line
 * that is clipped away only in its middle still sends an empty batch. Points take the current
 * colour and do not touch the depth buffer.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "recording/canvas.h"
#include "raster/depth.h"
#include "raster/line.h"

namespace {

using canvas::Op;
using Points = std::vector<std::pair<int, int>>;

// Points that gline sends, checking that they form one batch of their own.
Points line(int x0, int y0, int x1, int y1)
{
    canvas::reset();
    gline(x0, y0, x1, y1);
    Points out;
    const auto& calls = canvas::st.calls;
    // No calls at all is how gline shows a rejected line; the caller checks this case separately.
    if (calls.empty()) return out;
    EXPECT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], (canvas::Call{Op::PointSize, {1, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(calls[1].op, Op::Begin);
    EXPECT_EQ(calls.back().op, Op::End);
    // Only the calls between Begin and End are vertices, so the first two and the last are
    // skipped.
    for (size_t i = 2; i + 1 < calls.size(); i++) {
        EXPECT_EQ(calls[i].op, Op::Vertex);
        out.emplace_back((int)calls[i].a[0], (int)calls[i].a[1]);
    }
    return out;
}

struct Case {
    int x0, y0, x1, y1;
    Points points;
};

TEST(Line, WorkedExamplesInBothDirections)
{
    // In 0,0 to 5,2 x grows faster, so each column gets one point and y steps up at columns 2 and
    // 4; the last case keeps only columns 796 to 799.
    const Case cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 5, 5, 0, {{5, 0}, {4, 1}, {3, 2}, {2, 3}, {1, 4}, {0, 5}}},
        {-2, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // walked from the unclipped end
        {5, -3, 5, 2, {{5, 0}, {5, 1}, {5, 2}}},
        {-5, 7, 3, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}},
        {10, 10, 10, 10, {{10, 10}}},
        {796, 598, 802, 600, {{796, 598}, {797, 598}, {798, 599}, {799, 599}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        EXPECT_EQ(line(c.x0, c.y0, c.x1, c.y1), c.points);
        EXPECT_EQ(line(c.x1, c.y1, c.x0, c.y0), c.points);
    }
}

TEST(Line, RejectedLinesMakeNoCall)
{
    // Each line lies wholly past one edge: x below 0 or at least 800, or y below 0 or at least 600
    // (row 600 is already off the canvas).
    const int rejected[][4] = {
        {-1, -1, -5, 3}, {800, -3, 800, 2000}, {0, 600, 799, 600}, {3, -1, 9, -7}, {900, 5, 801, 9},
    };
    for (auto& r : rejected) {
        line(r[0], r[1], r[2], r[3]);
        EXPECT_TRUE(canvas::st.calls.empty()) << r[0] << "," << r[1] << " - " << r[2] << "," << r[3];
    }
}

TEST(Line, ClipsAtTheLastColumnAndRow)
{
    Points vertical = line(799, -3, 799, 2000);
    ASSERT_EQ(vertical.size(), 600u);
    EXPECT_EQ(vertical.front(), std::make_pair(799, 0));
    EXPECT_EQ(vertical.back(), std::make_pair(799, 599));

    Points horizontal = line(-50, 599, 1000, 599);
    ASSERT_EQ(horizontal.size(), 800u);
    EXPECT_EQ(horizontal.front(), std::make_pair(0, 599));
    EXPECT_EQ(horizontal.back(), std::make_pair(799, 599));

    // Passes outside the top-left corner: an empty batch, no point.
    EXPECT_TRUE(line(-10, 5, 5, -10).empty());
    // This line is not rejected outright, so PointSize, Begin and End are still sent, with no
    // vertex between them.
    EXPECT_EQ(canvas::st.calls.size(), 3u);
}

TEST(Line, UsesTheCurrentColourAndLeavesTheDepthBuffer)
{
    zclear();
    canvas::reset();
    glColor4f(0.25f, 0.2f, 0.75f, 0.0f);
    gline(100, 100, 140, 120);
    EXPECT_EQ(canvas::only(Op::Color).size(), 1u);
    // 0.25, 0.2 and 0.75 of 255 round to 64, 51 and 191; alpha 0 does not stop the pixel being
    // written.
    EXPECT_EQ(canvas::pixel(140, 120), (canvas::Rgb{64, 51, 191}));
    // Every depth is still the value the zclear above left, so gline writes colour only.
    for (int x = 0; x < 800; x++)
        for (int y = 0; y < 600; y++) ASSERT_EQ(zbuf[x][y], -1000.0f);
}

}  // namespace
