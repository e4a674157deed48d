/*
 * Tests the viewer's key handlers against the recording canvas, which logs each call the handlers
 * make. A key that changes the view logs exactly one IdleFunc call, installing idle; a key that
 * changes nothing logs no call and leaves every view global as it was. Tilt stops at 0 and 180,
 * turn wraps within 0..359, and the sines and cosines change with the angles. goto_view is checked
 * to stop where a key stops having effect, and a key press is checked to end the mouse read-out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <GL/glut.h>

#include "controls/goto_view.h"
#include "controls/keys.h"
#include "controls/mouse.h"
#include "controls/shell.h"
#include "view/state.h"
#include "recording/canvas.h"
#include "recording/view.h"
#include "scene/readout.h"

namespace {

using canvas::Op;

// Every view global a key can touch, so one comparison shows whether a key changed anything,
// trigonometry included.
struct Snapshot {
    int surface, prism, tree, axis, gammacorr, ith, iph;
    double th, ph, st, ct, sp, cp;
    bool operator==(const Snapshot& o) const
    {
        return surface == o.surface && prism == o.prism && tree == o.tree && axis == o.axis &&
               gammacorr == o.gammacorr && ith == o.ith && iph == o.iph && th == o.th &&
               ph == o.ph && st == o.st && ct == o.ct && sp == o.sp && cp == o.cp;
    }
};

Snapshot snap()
{
    // ::st names the global tilt sine, not canvas::st, the recording state.
    return {surface, prism, tree, axis, gammacorr, ith, iph, th, ph, ::st, ct, sp, cp};
}

// Sets up a view, presses one key, and returns what the press recorded.
std::vector<canvas::Call> press(const canvas::View& v, int key, bool special)
{
    // reset empties the call log first, so the returned vector holds only this one key's calls.
    canvas::reset();
    canvas::apply(v);
    if (special)
        specialkey(key, 0, 0);
    else
        keyboard((unsigned char)key, 0, 0);
    // Returns a copy, so the next press's reset cannot change what the caller holds.
    return canvas::st.calls;
}

canvas::View with(int surface_, int gamma, int ith_, int iph_)
{
    canvas::View v;
    v.surface = surface_;
    v.gammacorr = gamma;
    v.ith = ith_;
    v.iph = iph_;
    return v;
}

struct Change {
    const char* what;
    canvas::View from;
    int key;
    bool special;
    int* var;
    int expected;
};

// The default View starts at surface 1, gamma off, ith 75 and iph 0, so up gives 76, down 74, left
// 1, and right wraps from 0 to 359.
TEST(Keys, EachChangeInstallsIdleOnce)
{
    const canvas::View start;
    const Change changes[] = {
        {"W", start, 'W', false, &surface, 0},
        {"w", start, 'w', false, &surface, 0},
        {"S", with(0, 0, 75, 0), 'S', false, &surface, 1},
        {"s", with(0, 0, 75, 0), 's', false, &surface, 1},
        {"P", start, 'P', false, &prism, 1},
        {"p", start, 'p', false, &prism, 1},
        {"T", start, 'T', false, &tree, 1},
        {"t", start, 't', false, &tree, 1},
        {"A", start, 'A', false, &axis, 1},
        {"a", start, 'a', false, &axis, 1},
        {"1", start, '1', false, &gammacorr, 1},
        {"0", with(1, 1, 75, 0), '0', false, &gammacorr, 0},
        {"up", start, GLUT_KEY_UP, true, &ith, 76},
        {"down", start, GLUT_KEY_DOWN, true, &ith, 74},
        {"up to the stop", with(1, 0, 179, 0), GLUT_KEY_UP, true, &ith, 180},
        {"down to the stop", with(1, 0, 1, 0), GLUT_KEY_DOWN, true, &ith, 0},
        {"left", start, GLUT_KEY_LEFT, true, &iph, 1},
        {"left wraps", with(1, 0, 75, 359), GLUT_KEY_LEFT, true, &iph, 0},
        {"right wraps", start, GLUT_KEY_RIGHT, true, &iph, 359},
        {"right", with(1, 0, 75, 200), GLUT_KEY_RIGHT, true, &iph, 199},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        auto calls = press(c.from, c.key, c.special);
        EXPECT_EQ(*c.var, c.expected);
        ASSERT_EQ(calls.size(), 1u);
        // A key never draws by itself; it only installs idle, which asks for the next frame.
        EXPECT_EQ(calls[0], (canvas::Call{Op::IdleFunc, {1, 0, 0, 0, 0, 0}}));
        EXPECT_EQ(canvas::st.idle, &idle);
    }
}

TEST(Keys, AnglesAndTheirTrigonometryChangeTogether)
{
    // Left from 359 wraps to 0, where ph is exactly 0, so sp is exactly 0 and cp exactly 1.
    press(with(1, 0, 75, 359), GLUT_KEY_LEFT, true);
    EXPECT_EQ(ph, 0.0);
    EXPECT_EQ(sp, 0.0);
    EXPECT_EQ(cp, 1.0);
    press(with(1, 0, 89, 0), GLUT_KEY_UP, true);
    // th is worked out from the shortened pi, 3.14159265, so at 90 degrees its cosine is about
    // 1.79e-9 rather than 0, while its sine rounds to exactly 1.0.
    EXPECT_EQ(th, 90 * 3.14159265 / 180.0);
    EXPECT_EQ(ct, 1.7948967369654108e-09);
    EXPECT_EQ(::st, 1.0);
    press(canvas::View{}, GLUT_KEY_RIGHT, true);
    EXPECT_EQ(ph, 359 * 3.14159265 / 180.0);
    EXPECT_EQ(cp, cos(ph));
    EXPECT_EQ(sp, sin(ph));
}

TEST(Keys, KeysThatChangeNothingMakeNoCall)
{
    struct NoOp {
        const char* what;
        canvas::View from;
        int key;
        bool special;
    };
    const canvas::View start;
    const NoOp noops[] = {
        {"W in wireframe", with(0, 0, 75, 0), 'W', false},
        {"w in wireframe", with(0, 0, 75, 0), 'w', false},
        {"S in surface", start, 'S', false},
        {"s in surface", start, 's', false},
        {"1 with gamma on", with(1, 1, 75, 0), '1', false},
        {"0 with gamma off", start, '0', false},
        {"up at 180", with(1, 0, 180, 0), GLUT_KEY_UP, true},
        {"down at 0", with(1, 0, 0, 0), GLUT_KEY_DOWN, true},
        {"x", start, 'x', false},
        {"X", start, 'X', false},
        {"space", start, ' ', false},
        {"delete", start, 127, false},
        {"code 26", start, 26, false},
        {"code 120", start, 120, false},
        {"code 255", start, 255, false},
        {"F1", start, GLUT_KEY_F1, true},
        {"page up", start, GLUT_KEY_PAGE_UP, true},
        {"home", start, GLUT_KEY_HOME, true},
    };
    for (const NoOp& n : noops) {
        SCOPED_TRACE(n.what);
        canvas::reset();
        canvas::apply(n.from);
        Snapshot before = snap();
        if (n.special)
            specialkey(n.key, 0, 0);
        else
            keyboard((unsigned char)n.key, 0, 0);
        EXPECT_TRUE(canvas::st.calls.empty());
        // Snapshot compares doubles with ==, so even a recomputation that gives a slightly
        // different value would fail here.
        EXPECT_TRUE(snap() == before);
    }
}

TEST(Keys, TogglesComeBackAndEndStopsHold)
{
    canvas::reset();
    canvas::apply(canvas::View{});
    // Both cases of a letter toggle, so each pair flips its setting twice and it ends at the
    // default 0.
    for (unsigned char k : {'P', 'p', 'T', 't', 'A', 'a'}) keyboard(k, 0, 0);
    EXPECT_EQ(prism, 0);
    EXPECT_EQ(tree, 0);
    EXPECT_EQ(axis, 0);

    canvas::apply(canvas::View{});
    // 105 presses from the default 75 reach 180 exactly; the press after that logs nothing.
    for (int i = 0; i < 105; i++) specialkey(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(ith, 180);
    canvas::st.calls.clear();
    specialkey(GLUT_KEY_UP, 0, 0);
    EXPECT_TRUE(canvas::st.calls.empty());

    canvas::apply(canvas::View{});
    for (int i = 0; i < 75; i++) specialkey(GLUT_KEY_DOWN, 0, 0);
    EXPECT_EQ(ith, 0);
    canvas::st.calls.clear();
    specialkey(GLUT_KEY_DOWN, 0, 0);
    EXPECT_TRUE(canvas::st.calls.empty());

    canvas::apply(canvas::View{});
    // 360 left presses bring iph round to 0, and sp is exactly 0 again rather than an accumulated
    // error.
    for (int i = 0; i < 360; i++) specialkey(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(iph, 0);
    EXPECT_EQ(sp, 0.0);
}

TEST(KeysDeathTest, EscAndQQuitWithStatusZero)
{
    // The threadsafe style re-runs the test binary in the child, so the exit happens in a fresh
    // process and not in a fork of a threaded one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int k : {27, (int)'Q', (int)'q'}) {
        EXPECT_EXIT(keyboard((unsigned char)k, 0, 0), ::testing::ExitedWithCode(0), "") << (int)k;
    }
}

}  // namespace

namespace {

// A view beyond the keys' reach ends at the nearest one they reach instead of
// pressing for ever; a reachable one is reached exactly.
TEST(GotoView, StopsWhereAKeyChangesNothing)
{
    struct Case {
        int ith, iph;
        int want_ith, want_iph;
    };
    // A want_iph of -1 means only the 0..359 range below is checked: 400 and -1 have no exact
    // key-reachable match.
    const Case cases[] = {
        {181, 10, 180, 10}, {-5, 359, 0, 359}, {100000, 0, 180, 0}, {75, 400, 75, -1}, {75, -1, 75, -1},
        {180, 180, 180, 180}, {0, 181, 0, 181},
    };
    for (const Case& c : cases) {
        canvas::reset();
        canvas::apply(canvas::View{});
        View v;
        v.ith = c.ith;
        v.iph = c.iph;
        goto_view(v);
        EXPECT_EQ(ith, c.want_ith) << c.ith << " " << c.iph;
        if (c.want_iph >= 0) {
            EXPECT_EQ(iph, c.want_iph) << c.ith << " " << c.iph;
        }
        EXPECT_TRUE(iph >= 0 && iph <= 359);
    }
}

// A press of the mouse on the picture shows the read-out; any key ends it.
TEST(Readout, AnyKeyEndsIt)
{
    canvas::reset();
    canvas::apply(canvas::View{});
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 500, 300);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 500, 300);
    EXPECT_EQ(readout_shown, 1);
    keyboard('x', 0, 0);  // changes no view
    EXPECT_EQ(readout_shown, 0);
    // Ending the read-out needs a new frame to erase it, so even a key that changes no view
    // installs idle here.
    EXPECT_FALSE(canvas::only(Op::IdleFunc).empty()) << "the line must go with a new frame";
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 500);  // background
    EXPECT_EQ(readout_shown, 0);
}

}  // namespace
