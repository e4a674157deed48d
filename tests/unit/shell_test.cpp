/*
 * Checks the viewer's start-up, resize and idle handlers against the recording canvas's stream of
 * toolkit and graphics calls. viewer_main is run until the canvas throws MainLoopEntered at
 * glutMainLoop. The test then reads the help text on stderr, the ordered calls, the window title,
 * the idle handler and the start angles. A death test lets the loop return instead, to check that
 * main exits with 0. resize() and idle() are called directly after a reset, so each stream holds
 * only their own calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/glut.h>

#include "controls/shell.h"
#include "view/state.h"
#include "recording/canvas.h"

int viewer_main(int argc, char** argv);

namespace {

using canvas::Call;
using canvas::Op;

// Calls are turned into their text form, so whole streams compare with one EXPECT_EQ and a failure
// prints readable lines.
std::vector<std::string> described(const std::vector<Call>& calls)
{
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(canvas::describe(c));
    return out;
}

TEST(Shell, MainWritesTheHelpThenOpensTheWindowInOrder)
{
    canvas::reset();
    // Setting the view globals to values main never uses makes the later checks prove that main
    // itself sets 75, 0 and 0.5.
    ith = iph = -1;
    r0 = 0;
    char arg0[] = "hsv-viewer";
    char* argv[] = {arg0, nullptr};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(viewer_main(1, argv), canvas::MainLoopEntered);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(err,
              "HSV color model\n"
              "[arrows]: change viewpoint\n"
              "[W/S]: Wireframe/Surface\n"
              "[P]:   Pyramid/Prism\n"
              "[T]:   Tree/Solid\n"
              "[A]:   show/hide Axes\n"
              "[1/0]: gamma correction ON/OFF\n"
              "[ESC]: quit\n");
    // The byte count also fails on any trailing or missing character in the help text.
    EXPECT_EQ(err.size(), 172u);
    EXPECT_EQ(out, "");

    const std::vector<std::string> expected = {
        "glutInitWindowPosition(100, 100)",
        "glutInitWindowSize(800, 600)",
        "glutInit()",
        "glutInitDisplayMode(0)",
        "glutCreateWindow()",
        "glClearColor(0.3125, 0.3125, 0.3125, 1)",
        "glOrtho(0, 800, 600, 0, -1, 1)",
        "glutDisplayFunc(1)",
        "glutReshapeFunc(1)",
        "glutKeyboardFunc(1)",
        "glutSpecialFunc(1)",
        "glutMouseFunc(1)",
        "glutMotionFunc(1)",
        "glutIdleFunc(1)",
        "glutMainLoop()",
    };
    EXPECT_EQ(described(canvas::st.calls), expected);
    EXPECT_EQ(canvas::st.title, "HSV color model");
    EXPECT_EQ(canvas::st.idle, &idle);

    EXPECT_EQ(ith, 75);
    EXPECT_EQ(iph, 0);
    EXPECT_EQ(r0, 0.5);
    // This is the cosine of 75 degrees worked out with the short pi, as in the projection tests.
    EXPECT_EQ(ct, 0.2588190465473015);
}

TEST(ShellDeathTest, MainExitsWithZeroShouldTheLoopReturn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char arg0[] = "hsv-viewer";
    char* argv[] = {arg0, nullptr};
    // With throw_on_main_loop off, glutMainLoop returns, so main runs on to its end and must exit
    // with code 0.
    EXPECT_EXIT(
        {
            canvas::reset();
            canvas::st.throw_on_main_loop = false;
            viewer_main(1, argv);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Shell, ResizeMapsIntegerPixelsToPixelCentres)
{
    const int sizes[][2] = {{800, 600}, {1000, 800}, {400, 300}, {1, 1}};
    for (auto& s : sizes) {
        canvas::reset();
        resize(s[0], s[1]);
        // For 800 by 600 the expected ortho spans -0.5 to 799.5 across and 599.5 to -0.5 down,
        // which puts integer coordinates on pixel centres with y growing downward.
        std::vector<std::string> expected = {
            "glViewport(0, 0, " + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ")",
            "glLoadIdentity()",
            described({Call{Op::Ortho, {-0.5, s[0] - 0.5, s[1] - 0.5, -0.5, -1, 1}}})[0],
        };
        EXPECT_EQ(described(canvas::st.calls), expected);
    }
}

TEST(Shell, IdlePostsOneRedisplayAndNothingElse)
{
    canvas::reset();
    idle();
    EXPECT_EQ(described(canvas::st.calls), std::vector<std::string>{"glutPostRedisplay()"});
}

}  // namespace
