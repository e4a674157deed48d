#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <GL/glut.h>

#include "controls/keys.h"
#include "view/state.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "raster/depth.h"
#include "raster/projection.h"
#include "numeric/truncate.h"

namespace {

using canvas::Op;

struct Pixel {
    int x, y;
    bool operator==(const Pixel& o) const { return x == o.x && y == o.y; }
};

Pixel at(double x, double y, double z)
{
    Pixel p{};
    proj(x, y, z, &p.x, &p.y);
    return p;
}

// The web build's conversion to int against the cast: toward zero on both
// sides of 0 (a pixel coordinate just below 0 is pixel 0), at and next to
// whole numbers, and out to the ends of the int range.
TEST(Projection, TruncationBySumIsTheCast)
{
    const double below1 = std::nextafter(1.0, 0.0), below800 = std::nextafter(800.0, 0.0);
    const double cases[] = {0.0, -0.0, 0.5, -0.5, 1e-300, -1e-300, below1, -below1, 1.0, -1.0,
                            1.5, -1.5, 2.5, -2.5, 799.5, below800, 800.0, -799.75, 123456.999,
                            2147483647.0, 2147483647.9, -2147483648.0, -2147483648.9};
    for (double v : cases) EXPECT_EQ(truncate_by_sum(v), (int)v) << v;
    for (int i = -2000; i <= 2000; i++) {
        double v = i / 7.0;
        EXPECT_EQ(truncate_by_sum(v), (int)v) << v;
    }
}

TEST(Projection, WorkedExamples)
{
    canvas::apply(canvas::View{});
    EXPECT_EQ(at(0, 1, 0), (Pixel{500, 150}));
    EXPECT_EQ(at(0.5, 1, 0), (Pixel{650, 150}));
    EXPECT_EQ(getz(0, 1, 0), 0.2588190465473015);

    canvas::View top;
    top.ith = 0;
    canvas::apply(top);
    EXPECT_EQ(at(0, 1, 0.5), (Pixel{500, 590}));
    EXPECT_EQ(getz(0, 1, 0), 1.0);
    EXPECT_EQ(getz(0, 0, 0), 0.0);
}

TEST(Projection, OriginIsTheCentrePixelInEveryView)
{
    for (int ith : {0, 1, 45, 90, 91, 179, 180})
        for (int iph : {0, 1, 90, 180, 270, 359}) {
            canvas::View v;
            v.ith = ith;
            v.iph = iph;
            canvas::apply(v);
            EXPECT_EQ(at(0, 0, 0), (Pixel{500, 440})) << ith << " " << iph;
        }
}

TEST(Projection, TruncatesTowardZeroNotFloor)
{
    canvas::apply(canvas::View{});
    // ixc + a * scale + 0.5 = -0.5 -> 0 (a floor would give -1).
    EXPECT_EQ(at(-501.0 / 300.0, 0, 0).x, 0);
    EXPECT_EQ(at(-502.0 / 300.0, 0, 0).x, -1);
}

TEST(Projection, StartAnglesAreTheConversionOfTheirDegrees)
{
    canvas::apply(canvas::View{});
    EXPECT_EQ(th, deg2rad(75));
    EXPECT_EQ(ct, cos(deg2rad(75)));
    EXPECT_EQ(st, sin(deg2rad(75)));
    EXPECT_EQ(th, 1.3089969375000001);
    EXPECT_EQ(cp, 1.0);
    EXPECT_EQ(sp, 0.0);
}

class ZPoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas::reset();
        canvas::apply(canvas::View{});
        zclear();
        glBegin(GL_POINTS);
        canvas::st.calls.clear();
    }
    void TearDown() override { glEnd(); }
};

TEST_F(ZPoint, EmptyCellAcceptsAndStoresTheFloatDepth)
{
    EXPECT_EQ(zbuf[0][0], -1000.0f);
    EXPECT_EQ(zbuf[799][599], -1000.0f);
    double x = 0.1234567, y = 0.7654321, z = -0.3141592;
    int ix, iy;
    proj(x, y, z, &ix, &iy);
    zpoint(x, y, z, 1.0, 0.5, 0.0);
    ASSERT_EQ(canvas::st.calls.size(), 2u);
    EXPECT_EQ(canvas::st.calls[0],
              (canvas::Call{Op::Color, {1.0f, (float)(127 / 255.0), 0.0f, 0.0f, 0, 0}}));
    EXPECT_EQ(canvas::st.calls[1], (canvas::Call{Op::Vertex, {(double)ix, (double)iy, 0, 0, 0, 0}}));
    EXPECT_EQ(zbuf[ix][iy], (float)getz(x, y, z));
    EXPECT_NE((double)zbuf[ix][iy], getz(x, y, z));  // stored rounded to float
}

TEST_F(ZPoint, EqualDepthKeepsTheFirstNearerReplaces)
{
    canvas::View top;  // straight down: the depth of a point is its height
    top.ith = 0;
    canvas::apply(top);
    zpoint(0.001, 1, 0, 1, 0, 0);
    zpoint(-0.001, 1, 0, 0, 1, 0);  // same pixel, same depth: dropped
    EXPECT_EQ(canvas::st.calls.size(), 2u);
    EXPECT_EQ(zbuf[500][440], 1.0f);
    zpoint(0, 1.25, 0, 0, 0, 1);  // nearer: drawn, depth replaced
    ASSERT_EQ(canvas::st.calls.size(), 4u);
    EXPECT_EQ(canvas::st.calls[3], (canvas::Call{Op::Vertex, {500, 440, 0, 0, 0, 0}}));
    EXPECT_EQ(zbuf[500][440], 1.25f);
    zpoint(0, 0.5, 0, 1, 1, 1);  // farther: dropped
    EXPECT_EQ(canvas::st.calls.size(), 4u);
    EXPECT_EQ(canvas::pixel(500, 440), (canvas::Rgb{0, 0, 255}));
}

TEST_F(ZPoint, TestsAgainstTheStoredFloatWidenedToDouble)
{
    // ct is not a float: the stored depth rounds below or above it, and a
    // second sample at the very same point is drawn again only if it rounded below.
    zpoint(0, 1, 0, 1, 0, 0);
    zpoint(0, 1, 0, 0, 1, 0);
    bool rounded_below = (double)(float)ct < ct;
    EXPECT_EQ(canvas::st.calls.size(), rounded_below ? 4u : 2u);
}

TEST_F(ZPoint, SamplesOffTheRasterTouchNothing)
{
    // x = 1 -> column 800; x = -1.67 -> column -1; y far down -> row >= 600.
    const double points[][3] = {{1.0, 0, 0}, {-502.0 / 300.0, 0, 0}, {0, -0.6, 0}, {0, 2.0, 0}};
    for (auto& p : points) zpoint(p[0], p[1], p[2], 1, 1, 1);
    EXPECT_TRUE(canvas::st.calls.empty());
    for (int x = 0; x < 800; x++)
        for (int y = 0; y < 600; y++) ASSERT_EQ(zbuf[x][y], -1000.0f) << x << "," << y;
}

// A row's depth test against zkeep() sample by sample: rows across the
// raster's edges (tested with bounds), rows inside it (tested without), and
// rows over the same pixels, nearer and farther, so that cells are shared.
TEST_F(ZPoint, RowTestIsZkeepSampleBySample)
{
    struct Segment {
        double x0, z0, x1, z1, y;
    };
    const Segment rows[] = {
        {-1.8, 0.1, 1.8, 0.1, 0.5},     // off both sides
        {-0.4, -0.3, 0.4, 0.3, 0.6},    // inside
        {-0.4, 0.3, 0.4, -0.3, 0.6},    // crossing it at the same height
        {-0.4, -0.3, 0.4, 0.3, 0.6},    // again: equal depths
        {-0.3, -0.2, 0.3, 0.1, 0.9},    // nearer
        {0.0, 0.0, 0.0, 0.0, 0.6},      // every sample on one pixel
        {0.0, 0.0, 0.0, 0.0, 0.0},      // and at depth 0, a float: the first stays
        {-1.66, 0.0, 0.0, 0.0, 0.3},    // one end a pixel inside the left edge
        {0.2, 0.0, 0.2, 0.0, 1.9},      // above the top edge
    };
    const int n = 200;
    static Row row;
    std::vector<std::pair<int, int>> drawn, want;
    for (const Segment& s : rows) {
        row_test(&row, eye(), s.y, n, [&s](int j, double* x, double* z) {
            *x = s.x0 + (s.x1 - s.x0) * (j / 200.0);
            *z = s.z0 + (s.z1 - s.z0) * (j / 200.0);
        });
        for (int h = 0; h < row.hits; h++) drawn.push_back({row.ix[row.hit[h]], row.iy[row.hit[h]]});
    }
    static float after[800][600];
    memcpy(after, zbuf, sizeof zbuf);
    zclear();
    for (const Segment& s : rows)
        for (int j = 1; j <= n; j++) {
            double x = s.x0 + (s.x1 - s.x0) * (j / 200.0), z = s.z0 + (s.z1 - s.z0) * (j / 200.0);
            int ix, iy;
            proj(x, s.y, z, &ix, &iy);
            if (zkeep(ix, iy, getz(x, s.y, z))) want.push_back({ix, iy});
        }
    EXPECT_EQ(drawn, want);
    EXPECT_GT(want.size(), 400u);
    EXPECT_EQ(memcmp(after, zbuf, sizeof zbuf), 0);
}

struct Angle {
    int degrees;
    double cosine, sine;
};

TEST(Angles, StoredSinesAndCosinesComeFromTheShortPi)
{
    const Angle angles[] = {
        {75, 0.2588190465473015, 0.9659258259019404},
        {90, 1.7948967369654108e-09, 1.0},
        {180, -1.0, 3.5897934739308216e-09},
    };
    for (const Angle& a : angles) {
        canvas::View v;
        v.ith = a.degrees;
        v.iph = a.degrees;
        canvas::apply(v);
        EXPECT_EQ(ct, a.cosine) << a.degrees;
        EXPECT_EQ(st, a.sine) << a.degrees;
        EXPECT_EQ(cp, a.cosine) << a.degrees;
        EXPECT_EQ(sp, a.sine) << a.degrees;
        EXPECT_EQ(th, (double)a.degrees * 3.14159265 / 180.0);
    }
}

}  // namespace
