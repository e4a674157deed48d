// The real viewer in a private Xvfb, driven by XTest key events and read back
// through the window's pixels. Pictures are compared, whole window and text
// included, with what hsv-snapshot writes for the same view.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "driver.h"
#include "png_read.h"
#include "test_images.h"

using e2e::Image;
using e2e::Rgb;

namespace {

const std::string kViewer = VIEWER_BIN;
const std::string kSnapshot = SNAPSHOT_BIN;
const std::string kGlyphWindow = GLYPH_WINDOW_BIN;
const std::string kGlyphCanvas = GLYPH_CANVAS_BIN;
const std::string kOutDir = E2E_OUT_DIR;

constexpr int W = 800, H = 600;
const Rgb kBackground{80, 80, 80};  // the clear colour, 0.3125 of full scale
const Rgb kTextColour{204, 204, 204};

// The overlay: seven lines at x = 0 in the 9 x 15 bitmap font, whose glyphs
// reach 11 rows above the baseline and 3 below it.
constexpr int kCharW = 9, kAbove = 11, kBelow = 3;
struct TextLine {
    int baseline;
    int chars;
};
const TextLine kLines[] = {
    {15, 23},   // [W/S]:Wireframe/Surface
    {30, 19},   // [P]:  Pyramid/Prism
    {45, 16},   // [T]:  Tree/Solid
    {60, 20},   // [A]:  show/hide Axes
    {75, 29},   // [1/0]:gamma correction ON/OFF
    {105, 7},   // th=%3d + degree sign
    {120, 7},   // ph=%3d + degree sign
};
constexpr int kThLine = 5, kPhLine = 6;
// The box the text may occupy: one character cell wider than the longest
// line, and down to the last line's descenders plus a little slack.
constexpr int kBoxW = 30 * kCharW, kBoxH = 120 + kBelow + 3;

// ------------------------------------------------------------- the X server

e2e::XServer* g_server;

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        mkdir(kOutDir.c_str(), 0755);
        std::string why;
        g_server = new e2e::XServer;
        if (!g_server->start(log_, &why)) {
            delete g_server;
            g_server = nullptr;
            FAIL() << why;
        }
    }
    void TearDown() override
    {
        delete g_server;  // stops Xvfb
        g_server = nullptr;
        // The server's log is kept only when something went wrong.
        if (::testing::UnitTest::GetInstance()->Passed()) unlink(log_.c_str());
    }

private:
    const std::string log_ = kOutDir + "/xvfb-" + std::to_string(getpid()) + ".log";
};
[[maybe_unused]] const auto* const g_env = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// ------------------------------------------------------------------- views

// A pixel whose colour follows from the drawing rules alone, worked out by
// hand: it pins the picture independently of the renderer's own code.
struct Anchor {
    int x, y;
    Rgb colour;
};

struct View {
    explicit View(const char* n) : name(n) {}
    const char* name;
    int surface = 1, prism = 0, tree = 0, axis = 0, gammacorr = 0;
    int outline = 0;
    int ith = 75, iph = 0;
    std::vector<Anchor> anchors;

    // The snapshot tool's options for this view.
    std::vector<std::string> options() const
    {
        std::vector<std::string> o;
        if (!surface) o.push_back("--wireframe");
        if (outline) o.push_back("--outline");
        if (prism) o.push_back("--prism");
        if (tree) o.push_back("--tree");
        if (axis) o.push_back("--axes");
        if (gammacorr) o.push_back("--gamma");
        o.insert(o.end(), {"--tilt", std::to_string(ith), "--turn", std::to_string(iph)});
        return o;
    }
    std::string state() const
    {
        std::ostringstream o;
        o << "surface=" << surface << " prism=" << prism << " tree=" << tree << " axis=" << axis
          << " gammacorr=" << gammacorr << " ith=" << ith << " iph=" << iph;
        if (outline) o << " outline=1";
        return o.str();
    }
    // The keys that lead from the start-up view to this one.
    std::string keys() const
    {
        std::ostringstream o;
        if (!surface) o << "w ";
        if (prism) o << "p ";
        if (tree) o << "t ";
        if (axis) o << "a ";
        if (gammacorr) o << "1 ";
        if (ith > 75) o << "Up*" << ith - 75 << " ";
        if (ith < 75) o << "Down*" << 75 - ith << " ";
        if (iph > 0 && iph <= 180) o << "Left*" << iph;
        if (iph > 180) o << "Right*" << 360 - iph;
        return o.str();
    }
};

View view(const char* name) { return View(name); }
void PrintTo(const View& v, std::ostream* os) { *os << v.state(); }

std::string sanitize(std::string s)
{
    for (char& c : s)
        if (c == '/' || c == ' ') c = '_';
    return s;
}

std::string rgb_text(Rgb c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// ------------------------------------------------------------ the fixture

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_server, nullptr) << "no X server";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = kOutDir + "/" + sanitize(std::string(info->test_suite_name()) + "." + info->name());
        mkdir(dir_.c_str(), 0755);
        for (const char* f : {"actual.ppm", "expected.ppm", "diff.ppm"}) unlink((dir_ + "/" + f).c_str());
        viewer_ = std::make_unique<e2e::Viewer>(*g_server);
        std::string why;
        ASSERT_TRUE(viewer_->start(kViewer, FRAME_COUNTER_LIB, dir_, &why, args())) << why;
        ASSERT_TRUE(viewer_->settle(1, &initial_, &why)) << "first frame: " << why;
    }
    void TearDown() override { viewer_.reset(); }

    // The viewer's command line after its name.
    virtual std::vector<std::string> args() const { return {}; }

    // Types keys that change the view and waits for the new picture.
    ::testing::AssertionResult type_and_settle(const std::string& keys, Image* out)
    {
        uint64_t before = viewer_->frames();
        if (!viewer_->press(keys)) return ::testing::AssertionFailure() << "bad keys " << keys;
        std::string why;
        if (!viewer_->settle(before + 1, out, &why))
            return ::testing::AssertionFailure() << "after keys \"" << keys << "\": " << why;
        return ::testing::AssertionSuccess();
    }

    // The picture hsv-snapshot writes for a view.
    ::testing::AssertionResult expected_picture(const View& v, Image* out,
                                                const std::vector<std::string>& more = {})
    {
        std::string path = dir_ + "/expected.png";
        std::vector<std::string> cmd{kSnapshot, "-o", path};
        for (const std::string& o : v.options()) cmd.push_back(o);
        for (const std::string& o : more) cmd.push_back(o);
        int rc = e2e::run(cmd);
        if (rc != 0) return ::testing::AssertionFailure() << "hsv-snapshot for " << v.state() << " exited with " << rc;
        PngData png;
        std::string why;
        if (!read_png(path, &png, &why)) return ::testing::AssertionFailure() << why;
        if (png.w != W || png.h != H || png.alpha)
            return ::testing::AssertionFailure() << path << " is not an 800 x 600 RGB picture";
        out->w = W;
        out->h = H;
        out->rgb.clear();
        for (size_t i = 0; i < png.rgba.size(); i += 4) out->rgb.insert(out->rgb.end(), &png.rgba[i], &png.rgba[i + 3]);
        return ::testing::AssertionSuccess();
    }

    // Pixel for pixel over the expected picture's size. On a mismatch the
    // actual, expected and diff pictures are left in the test's folder; the
    // diff shows differing pixels in magenta on a dimmed copy of the expected
    // picture.
    ::testing::AssertionResult same_picture(const Image& actual, const Image& expected)
    {
        long differing = 0;
        int fx = -1, fy = -1;
        Image diff = expected;
        for (int y = 0; y < expected.h; y++)
            for (int x = 0; x < expected.w; x++) {
                Rgb e = expected.at(x, y);
                bool bad = actual.at(x, y) != e;
                if (bad && differing++ == 0) fx = x, fy = y;
                diff.set(x, y, bad ? Rgb{255, 0, 255} : Rgb{uint8_t(e.r / 3), uint8_t(e.g / 3), uint8_t(e.b / 3)});
            }
        if (differing == 0) return ::testing::AssertionSuccess();
        e2e::write_ppm(dir_ + "/actual.ppm", actual);
        e2e::write_ppm(dir_ + "/expected.ppm", expected);
        e2e::write_ppm(dir_ + "/diff.ppm", diff);
        return ::testing::AssertionFailure()
               << differing << " pixels differ, the first at (" << fx << ", " << fy
               << "): window " << rgb_text(actual.at(fx, fy)) << ", expected " << rgb_text(expected.at(fx, fy))
               << ". Pictures: " << dir_ << "/{actual,expected,diff}.ppm"
               << " (scripts/ppm2png.py converts them)";
    }

    std::string dir_;
    std::unique_ptr<e2e::Viewer> viewer_;
    Image initial_;
};

// Rows of one text line's character cells.
int line_top(const TextLine& l) { return l.baseline - kAbove; }
int line_bottom(const TextLine& l) { return l.baseline + kBelow; }

// The text box holds only background and text pixels; every line has text,
// starting in its first character cell and ending within its length; there
// is no text between or below the lines (the row at y = 90 stays empty).
::testing::AssertionResult overlay_ok(const Image& img)
{
    int line_of_row[kBoxH];
    std::fill(std::begin(line_of_row), std::end(line_of_row), -1);
    for (int i = 0; i < 7; i++)
        for (int y = line_top(kLines[i]); y <= line_bottom(kLines[i]); y++) line_of_row[y] = i;
    int left[7], right[7];
    std::fill(std::begin(left), std::end(left), kBoxW);
    std::fill(std::begin(right), std::end(right), -1);
    for (int y = 0; y < kBoxH; y++)
        for (int x = 0; x < kBoxW; x++) {
            Rgb c = img.at(x, y);
            if (c == kBackground) continue;
            if (c != kTextColour)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") in the text box is "
                                                     << rgb_text(c) << ", neither background nor text";
            int i = line_of_row[y];
            if (i < 0)
                return ::testing::AssertionFailure() << "text pixel at (" << x << ", " << y
                                                     << ") outside the seven lines";
            left[i] = std::min(left[i], x);
            right[i] = std::max(right[i], x);
        }
    for (int i = 0; i < 7; i++) {
        if (right[i] < 0)
            return ::testing::AssertionFailure() << "no text on the line at y = " << kLines[i].baseline;
        if (left[i] >= kCharW || right[i] >= kLines[i].chars * kCharW)
            return ::testing::AssertionFailure()
                   << "the line at y = " << kLines[i].baseline << " spans columns " << left[i] << ".." << right[i]
                   << ", not " << kLines[i].chars << " characters from column 0";
    }
    return ::testing::AssertionSuccess();
}

// Pixels of the character cells of one line (the whole box width).
Image line_pixels(const Image& img, int line)
{
    Image out;
    out.w = kBoxW;
    out.h = line_bottom(kLines[line]) - line_top(kLines[line]) + 1;
    out.rgb.resize(size_t(out.w) * out.h * 3);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) out.set(x, y, img.at(x, line_top(kLines[line]) + y));
    return out;
}

// Character cells (0-based) in which two renderings of a line differ.
std::vector<int> differing_cells(const Image& a, const Image& b)
{
    std::vector<int> cells;
    for (int c = 0; c * kCharW < a.w; c++) {
        bool differs = false;
        for (int y = 0; y < a.h && !differs; y++)
            for (int x = c * kCharW; x < (c + 1) * kCharW && !differs; x++) differs = a.at(x, y) != b.at(x, y);
        if (differs) cells.push_back(c);
    }
    return cells;
}

// ---------------------------------------------------------------- pictures

class PictureTest : public ViewerTest, public ::testing::WithParamInterface<View> {};

TEST_P(PictureTest, WindowEqualsTheSnapshot)
{
    const View& v = GetParam();
    Image actual = initial_;
    std::string keys = v.keys();
    if (!keys.empty()) {
        ASSERT_TRUE(type_and_settle(keys, &actual));
    }
    ASSERT_EQ(actual.w, W);
    ASSERT_EQ(actual.h, H);
    Image expected;
    ASSERT_TRUE(expected_picture(v, &expected));
    EXPECT_TRUE(same_picture(actual, expected)) << v.state();
    EXPECT_TRUE(overlay_ok(actual)) << v.state();
    std::vector<Anchor> anchors = v.anchors;
    for (int corner : {0, 1, 2}) anchors.push_back({corner == 1 ? 0 : W - 1, corner == 0 ? 0 : H - 1, kBackground});
    for (const Anchor& a : anchors)
        EXPECT_EQ(rgb_text(actual.at(a.x, a.y)), rgb_text(a.colour)) << "pixel (" << a.x << ", " << a.y << ")";
    if (HasFailure() && e2e::write_ppm(dir_ + "/actual.ppm", actual))
        std::cout << "The window's picture: " << dir_ << "/actual.ppm\n";
}

// Worked out by hand for the views below:
// - Seen from straight above (ith 0), the top face lies flat at depth 1 for
//   every sample, so the first sample drawn on a pixel keeps it. The centre
//   (500, 440) is the white centre of the top face. Pixels (650, 440) and
//   (350, 440) are first reached by the rim row at saturation 0.9975 on the
//   red (V0) and cyan (V3) corners: the weak channel 0.0025 is level 0 on the
//   linear scale and 16 on the gamma curve, full channels 255 or 254.
// - Wireframe at the start view: the grey value axis is drawn first and keeps
//   the pyramid's apex pixel (500, 440) at equal depth, with level 1.
// - Axes at the start view: the tip (0, 1.05, 0) projects to (500, 136); its
//   mark runs from (497, 132) and (503, 132) to (500, 140) and is drawn again
//   after the solid, in the axis colour 0.005 (level 1).
const Rgb kWhite{255, 255, 255}, kAxis{1, 1, 1};
const std::vector<Anchor> kFromAbove{{500, 440, kWhite}, {650, 440, {255, 0, 0}}, {350, 440, {0, 255, 255}}};
const std::vector<Anchor> kFromAboveGamma{
    {500, 440, {254, 254, 254}}, {650, 440, {254, 16, 16}}, {350, 440, {16, 254, 254}}};
const std::vector<Anchor> kGreyAxisFoot{{500, 440, {1, 1, 1}}};
const std::vector<Anchor> kTipMark{{497, 132, kAxis}, {503, 132, kAxis}, {500, 140, kAxis}};

View with(const char* name, std::initializer_list<std::pair<const char*, int>> settings,
          std::vector<Anchor> anchors = {})
{
    View v(name);
    v.anchors = anchors;
    for (auto& s : settings) {
        std::string k = s.first;
        int* f = k == "surface" ? &v.surface : k == "prism" ? &v.prism : k == "tree" ? &v.tree
               : k == "axis" ? &v.axis : k == "gammacorr" ? &v.gammacorr : k == "ith" ? &v.ith : &v.iph;
        *f = s.second;
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Views, PictureTest,
    ::testing::Values(
        view("start"),
        with("wireframe", {{"surface", 0}}, kGreyAxisFoot),
        with("prism", {{"prism", 1}}),
        with("tree", {{"tree", 1}}),
        with("axes", {{"axis", 1}}, kTipMark),
        with("gamma", {{"gammacorr", 1}}),
        with("from_above", {{"ith", 0}}, kFromAbove),
        with("gamma_from_above", {{"gammacorr", 1}, {"ith", 0}}, kFromAboveGamma),
        with("level", {{"ith", 90}}),
        with("just_below_level", {{"ith", 91}}),
        with("from_below", {{"ith", 180}}),
        with("turned_right_once", {{"iph", 359}}),
        with("turned_half_way", {{"iph", 180}}),
        with("prism_surface_from_below", {{"prism", 1}, {"axis", 1}, {"ith", 135}, {"iph", 20}}),
        with("wire_prism_axes_gamma_level", {{"surface", 0}, {"prism", 1}, {"axis", 1}, {"gammacorr", 1}, {"ith", 90}, {"iph", 359}}),
        with("wire_tree_axes_below", {{"surface", 0}, {"tree", 1}, {"axis", 1}, {"ith", 91}, {"iph", 45}}),
        with("tree_prism_gamma", {{"tree", 1}, {"prism", 1}, {"gammacorr", 1}, {"ith", 30}, {"iph", 300}}),
        with("wire_axes_from_above", {{"surface", 0}, {"axis", 1}, {"ith", 0}}),
        with("axes_gamma_from_below_turned", {{"axis", 1}, {"gammacorr", 1}, {"ith", 180}, {"iph", 180}}),
        with("wire_prism_gamma_below", {{"surface", 0}, {"prism", 1}, {"gammacorr", 1}, {"ith", 120}, {"iph", 200}})),
    [](const ::testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ glyphs

// Every glyph the software canvas draws, with its origin and advance, is what
// the toolkit draws in the real window: the same sheet of all 224 glyphs,
// drawn by one function linked against each.
TEST(Glyphs, CanvasDrawsWhatTheToolkitDraws)
{
    ASSERT_NE(g_server, nullptr) << "no X server";
    std::string dir = kOutDir + "/Glyphs";
    mkdir(dir.c_str(), 0755);
    e2e::Viewer sheet(*g_server);
    std::string why;
    ASSERT_TRUE(sheet.start(kGlyphWindow, FRAME_COUNTER_LIB, dir, &why)) << why;
    Image window;
    ASSERT_TRUE(sheet.settle(1, &window, &why)) << why;
    ASSERT_EQ(e2e::run({kGlyphCanvas, dir + "/canvas.ppm"}), 0);
    Image canvas;
    ASSERT_TRUE(e2e::read_ppm(dir + "/canvas.ppm", &canvas));
    long lit = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) lit += canvas.at(x, y) != kBackground;
    EXPECT_GT(lit, 224 * 10) << "the canvas drew hardly any text";
    long differing = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) differing += window.at(x, y) != canvas.at(x, y);
    if (differing) e2e::write_ppm(dir + "/window.ppm", window);
    EXPECT_EQ(differing, 0) << "pixels differ between " << dir << "/window.ppm and canvas.ppm";
}

// ------------------------------------------------------------------- marks

struct Marked {
    View view;
    std::vector<std::string> marks;
};
void PrintTo(const Marked& m, std::ostream* os) { *os << m.view.state(); }

class MarksTest : public ViewerTest, public ::testing::WithParamInterface<Marked> {
protected:
    std::vector<std::string> args() const override
    {
        std::vector<std::string> a;
        for (const std::string& m : GetParam().marks) a.insert(a.end(), {"--mark", m});
        return a;
    }
};

TEST_P(MarksTest, WindowEqualsTheSnapshotWithTheSameMarks)
{
    const Marked& m = GetParam();
    Image actual = initial_;
    std::string keys = m.view.keys();
    if (!keys.empty()) {
        ASSERT_TRUE(type_and_settle(keys, &actual));
    }
    Image expected;
    ASSERT_TRUE(expected_picture(m.view, &expected, args()));
    EXPECT_TRUE(same_picture(actual, expected)) << m.view.state();
    Image unmarked;
    ASSERT_TRUE(expected_picture(m.view, &unmarked));
    EXPECT_NE(actual, unmarked) << "the marks drew nothing";
}

// On each shape a colour in front (on the surface the eye sees), one behind
// the surface or inside the solid, and one on the far side; labels near the
// window's right edge and long ones.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MarksTest,
    ::testing::Values(
        Marked{view("hexcone"), {"white", "#2158a6", "hsv(180, 100%, 90%)", "Orange"}},
        Marked{with("prism", {{"prism", 1}, {"ith", 120}, {"iph", 30}}),
               {"red", "rgb(40, 200, 90)", "hsv(200, 30%, 10%)", "black", "hsv(359.5, 100%, 100%)"}},
        Marked{with("tree", {{"tree", 1}, {"ith", 60}, {"iph", 45}}),
               {"#f0f", "hsv(30, 50%, 50%)", "darkslategray", "rgb( 255 , 255 , 0 )"}}));

// The toolkit's own options keep working beside the viewer's: a value of
// -geometry is not taken for a picture.
class ToolkitOptionsTest : public ViewerTest {
protected:
    std::vector<std::string> args() const override
    {
        return {"-geometry", "800x600+40+30", "--mark", "red", "-sync", "--mark=hsv(200, 50%, 50%)"};
    }
};

TEST_F(ToolkitOptionsTest, WorkBesideMarks)
{
    Image expected;
    ASSERT_TRUE(expected_picture(view("start"), &expected, {"--mark", "red", "--mark", "hsv(200, 50%, 50%)"}));
    EXPECT_TRUE(same_picture(initial_, expected));
    XWindowAttributes a;
    Window child;
    int x = -1, y = -1;
    ASSERT_TRUE(XGetWindowAttributes(g_server->dpy(), viewer_->window(), &a));
    XTranslateCoordinates(g_server->dpy(), viewer_->window(), a.root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
}

// ----------------------------------------------------------------- pointer

// A press on the picture reads out what that pixel shows, as hsv-snapshot
// --readout draws it; a press on the background takes the line away again.
TEST_F(ViewerTest, PressReadsOutThePixelAndBackgroundClearsIt)
{
    for (auto [x, y] : {std::pair{500, 300}, std::pair{620, 200}}) {
        uint64_t before = viewer_->frames();
        viewer_->press_button({{x, y}});
        Image shown, expected;
        std::string why;
        ASSERT_TRUE(viewer_->settle(before + 1, &shown, &why)) << why;
        ASSERT_TRUE(expected_picture(view("start"), &expected,
                                     {"--readout", std::to_string(x) + "," + std::to_string(y)}));
        EXPECT_TRUE(same_picture(shown, expected)) << "read-out of " << x << ", " << y;
    }
    uint64_t before = viewer_->frames();
    viewer_->press_button({{100, 400}});
    Image cleared;
    std::string why;
    ASSERT_TRUE(viewer_->settle(before + 1, &cleared, &why)) << why;
    EXPECT_TRUE(same_picture(cleared, initial_));
}

// Dragging right by 10 pixels and down by 5 presses Right 10 times and Down
// 5 times, as on the web page: the turn wraps to 350, the tilt goes to 70.
TEST_F(ViewerTest, DragTurnsAndTiltsADegreeAPixel)
{
    uint64_t before = viewer_->frames();
    viewer_->press_button({{500, 300}, {503, 301}, {507, 303}, {510, 305}});
    Image dragged, expected;
    std::string why;
    ASSERT_TRUE(viewer_->settle(before + 1, &dragged, &why)) << why;
    ASSERT_TRUE(expected_picture(with("dragged", {{"ith", 70}, {"iph", 350}}), &expected));
    EXPECT_TRUE(same_picture(dragged, expected));
}

// ------------------------------------------------------------------ images

// A photo-like picture written once for the image tests.
std::string photo_file()
{
    static std::string path;
    if (path.empty()) {
        JpegPicture j;
        j.width = 160;
        j.height = 120;
        j.samples = photo(j.width, j.height, 7);
        path = kOutDir + "/photo.jpg";
        write_file(path, encode_jpeg(j));
    }
    return path;
}

struct Pictured {
    View view;
    std::vector<std::string> options;  // after the picture, for both programs
    std::vector<std::string> snapshot_only;
};
void PrintTo(const Pictured& p, std::ostream* os) { *os << p.view.state(); }

class ImageTest : public ViewerTest, public ::testing::WithParamInterface<Pictured> {
protected:
    std::vector<std::string> args() const override
    {
        std::vector<std::string> a{photo_file()};
        a.insert(a.end(), GetParam().options.begin(), GetParam().options.end());
        return a;
    }
};

// The viewer starts in the outline view with a picture; keys take it from
// there (W or S leave it).
TEST_P(ImageTest, WindowEqualsTheSnapshotWithTheSamePicture)
{
    const Pictured& p = GetParam();
    View solid = p.view;
    solid.surface = 1;  // the keys from the outline start, less the W or S
    std::string keys = (p.view.outline ? "" : p.view.surface ? "s " : "w ") + solid.keys();
    Image actual = initial_;
    if (keys.find_first_not_of(' ') != std::string::npos) {
        ASSERT_TRUE(type_and_settle(keys, &actual));
    }
    std::vector<std::string> more{"--image", photo_file()};
    more.insert(more.end(), p.options.begin(), p.options.end());
    more.insert(more.end(), p.snapshot_only.begin(), p.snapshot_only.end());
    Image expected;
    ASSERT_TRUE(expected_picture(p.view, &expected, more));
    EXPECT_TRUE(same_picture(actual, expected)) << p.view.state();
}

View wire(View v)
{
    v.surface = 0;
    return v;
}

View outlined(View v)
{
    v.outline = 1;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Clouds, ImageTest,
    ::testing::Values(Pictured{outlined(view("start")), {}, {}},
                      Pictured{wire(with("wire", {{"tree", 1}, {"ith", 60}})), {}, {}},
                      Pictured{outlined(with("tree_prism", {{"tree", 1}, {"prism", 1}, {"ith", 120}, {"iph", 300}})),
                               {"--range", "100-200,0-100,0-100"}, {}},
                      Pictured{with("prism", {{"prism", 1}, {"ith", 100}, {"iph", 40}}),
                               {"--range", "340-60,20-100,30-100", "--mark", "orange"}, {"--surface"}}));

// --outline without a picture binds E: W leaves the outline and E comes back
// to it, and the overlay names the key.
class OutlineOptionTest : public ViewerTest {
protected:
    std::vector<std::string> args() const override { return {"--outline"}; }
};

TEST_F(OutlineOptionTest, StartsInTheOutlineAndEComesBackToIt)
{
    View v = with("outline_prism", {{"prism", 1}, {"ith", 100}, {"iph", 30}});
    v.outline = 1;
    Image expected, shown, back;
    ASSERT_TRUE(expected_picture(outlined(view("start")), &expected));
    EXPECT_TRUE(same_picture(initial_, expected));
    ASSERT_TRUE(type_and_settle("p Up*25 Left*30", &shown));
    ASSERT_TRUE(type_and_settle("w", &shown));
    EXPECT_NE(shown, initial_);
    ASSERT_TRUE(type_and_settle("e", &back));
    ASSERT_TRUE(expected_picture(v, &expected));
    EXPECT_TRUE(same_picture(back, expected));
}

// A range without a picture shows its shape in the solid, as hsv-snapshot
// draws it, in every shape the keys lead to.
class RangeShapeTest : public ViewerTest {
protected:
    std::vector<std::string> args() const override { return {"--range", "340-20,50-100,25-100"}; }
};

TEST_F(RangeShapeTest, WindowEqualsTheSnapshotWithTheSameRange)
{
    Image plain, expected, actual;
    ASSERT_TRUE(expected_picture(view("start"), &plain));
    EXPECT_NE(initial_, plain) << "the range drew nothing";
    ASSERT_TRUE(expected_picture(view("start"), &expected, args()));
    EXPECT_TRUE(same_picture(initial_, expected));
    for (const View& v : {with("prism", {{"prism", 1}, {"ith", 120}, {"iph", 20}}),
                          with("tree", {{"prism", 1}, {"tree", 1}, {"ith", 120}, {"iph", 20}})}) {
        ASSERT_TRUE(type_and_settle(v.name == std::string("prism") ? "p Up*45 Left*20" : "t", &actual));
        ASSERT_TRUE(expected_picture(v, &expected, args()));
        EXPECT_TRUE(same_picture(actual, expected)) << v.state();
    }
}

// Colour classes with a picture and a range: the classes' outlines and the
// cloud in their colours, as hsv-snapshot draws them, in the outline, the
// tree's cuts and the surfaces that hide parts of the outlines.
std::string classes_file()
{
    static std::string path;
    if (path.empty()) {
        const std::string text = "units degrees\nsky 180-260,10-100,30-100\ngrass 60-170,20-100,10-100\n"
                                 "red 330-30,30-100,20-100\n";
        path = kOutDir + "/classes.txt";
        write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    return path;
}

class ClassesTest : public ViewerTest {
protected:
    std::vector<std::string> options() const
    {
        return {"--classes-file", classes_file(), "--range", "90-150,30-100,30-100"};
    }
    std::vector<std::string> args() const override
    {
        std::vector<std::string> a = options();
        a.insert(a.begin(), photo_file());
        return a;
    }
};

TEST_F(ClassesTest, WindowEqualsTheSnapshotWithTheSameClasses)
{
    std::vector<std::string> more = options();
    more.insert(more.begin(), {"--image", photo_file()});
    Image expected, actual;
    ASSERT_TRUE(expected_picture(outlined(view("start")), &expected, more));
    EXPECT_TRUE(same_picture(initial_, expected));
    View tree = with("tree", {{"tree", 1}, {"ith", 120}, {"iph", 20}});
    ASSERT_TRUE(type_and_settle("t Up*45 Left*20", &actual));
    ASSERT_TRUE(expected_picture(outlined(tree), &expected, more));
    EXPECT_TRUE(same_picture(actual, expected)) << "tree";
    ASSERT_TRUE(type_and_settle("s", &actual));
    more.push_back("--surface");
    ASSERT_TRUE(expected_picture(tree, &expected, more));
    EXPECT_TRUE(same_picture(actual, expected)) << "surface";
}

// A colour that is not one, or a picture that cannot be read, ends the viewer
// before any window opens.
TEST(ViewerOptions, BadMarkOrPictureExitsWithStatusTwo)
{
    std::string dir = kOutDir + "/bad-mark";
    mkdir(dir.c_str(), 0755);
    const std::vector<std::vector<std::string>> cases = {
        {"--mark", "nope"}, {"--mark", "rgb(256, 0, 0)"}, {"--mark", "hsv(10, 50, 50)"}, {"--mark", ""},
        {dir + "/missing.png"}, {dir}, {photo_file(), "--range", "1-2"},
        {"--range", "0-10,0-100,0-100", "--mask-out", dir + "/m.png"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv{kViewer};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t pid = xdriver::spawn(argv, xdriver::environment({{"DISPLAY", ":nowhere"}}), dir + "/out.txt",
                                   dir + "/err.txt");
        int status = 0;
        ASSERT_TRUE(xdriver::wait_exit(pid, 30, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
        std::string err = xdriver::slurp(dir + "/err.txt");
        EXPECT_EQ(err.rfind("hsv-viewer: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// ----------------------------------------------------------------- overlay

// The key lines never change; an angle line changes in its number's cell
// alone when its angle moves, and comes back when the angle does.
TEST_F(ViewerTest, OverlayAngleLinesFollowTheAngles)
{
    ASSERT_TRUE(overlay_ok(initial_));
    Image up, left, back;
    ASSERT_TRUE(type_and_settle("Up", &up));          // th 75 -> 76
    ASSERT_TRUE(type_and_settle("Left", &left));      // ph 0 -> 1
    ASSERT_TRUE(type_and_settle("Down Right", &back)); // back to the start
    for (const Image* img : {&up, &left, &back}) EXPECT_TRUE(overlay_ok(*img));
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(line_pixels(up, i), line_pixels(initial_, i)) << "key line " << i;
        EXPECT_EQ(line_pixels(left, i), line_pixels(initial_, i)) << "key line " << i;
    }
    // "th= 75°" -> "th= 76°" and "ph=  0°" -> "ph=  1°": the sixth character.
    EXPECT_EQ(differing_cells(line_pixels(up, kThLine), line_pixels(initial_, kThLine)), std::vector<int>{5});
    EXPECT_EQ(line_pixels(up, kPhLine), line_pixels(initial_, kPhLine));
    EXPECT_EQ(line_pixels(left, kThLine), line_pixels(up, kThLine));
    EXPECT_EQ(differing_cells(line_pixels(left, kPhLine), line_pixels(up, kPhLine)), std::vector<int>{5});
    EXPECT_EQ(crop(back, kBoxW, kBoxH), crop(initial_, kBoxW, kBoxH)) << "the box differs after returning to the start";
    EXPECT_EQ(back, initial_) << "the whole window differs after returning to the start";
}

// ------------------------------------------------------ window and quitting

TEST_F(ViewerTest, OneTitledWindowOf800x600At100x100)
{
    Display* d = g_server->dpy();
    Window root = DefaultRootWindow(d), child;
    int x, y;
    XTranslateCoordinates(d, viewer_->window(), root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    int w, h;
    viewer_->window_size(&w, &h);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(d, viewer_->window(), &name) && name);
    EXPECT_STREQ(name, "HSV color model");
    XFree(name);
}

const char kHelp[] =
    "HSV color model\n"
    "[arrows]: change viewpoint\n"
    "[W/S]: Wireframe/Surface\n"
    "[P]:   Pyramid/Prism\n"
    "[T]:   Tree/Solid\n"
    "[A]:   show/hide Axes\n"
    "[1/0]: gamma correction ON/OFF\n"
    "[ESC]: quit\n";

struct Quit {
    const char* name;
    const char* keys;  // nullptr: close the window as a window manager does
};

void PrintTo(const Quit& q, std::ostream* os) { *os << (q.keys ? q.keys : "WM_DELETE_WINDOW"); }

class QuitTest : public ViewerTest, public ::testing::WithParamInterface<Quit> {};

// The process ends with status 0 without drawing another frame, having
// written the help text, 172 bytes exactly, to stderr and nothing to stdout.
TEST_P(QuitTest, EndsWithStatusZero)
{
    uint64_t frames = viewer_->frames();
    if (GetParam().keys)
        ASSERT_TRUE(viewer_->press(GetParam().keys));
    else
        viewer_->send_delete_window();
    int status = 0;
    ASSERT_TRUE(viewer_->wait_exit(60, &status)) << "still running 60 s later";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(viewer_->frames(), frames) << "a frame was drawn on the way out";
    ASSERT_EQ(sizeof kHelp - 1, 172u);
    EXPECT_EQ(viewer_->read_stderr(), kHelp);
    EXPECT_EQ(viewer_->read_stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitTest,
                         ::testing::Values(Quit{"Esc", "Esc"}, Quit{"q", "q"}, Quit{"Q", "Q"},
                                           Quit{"close_window", nullptr}),
                         [](const ::testing::TestParamInfo<Quit>& info) { return std::string(info.param.name); });

// ------------------------------------------------------ drawing on demand

// Watches the viewer for a while: no frame, no change of the picture.
::testing::AssertionResult stays_unchanged(e2e::Viewer& v, const Image& picture, double seconds)
{
    uint64_t frames = v.frames();
    double end = e2e::now() + seconds;
    while (e2e::now() < end) {
        usleep(100000);
        if (v.frames() != frames)
            return ::testing::AssertionFailure() << v.frames() - frames << " frame(s) drawn";
    }
    if (v.capture() != picture) return ::testing::AssertionFailure() << "the picture changed";
    return ::testing::AssertionSuccess();
}

struct NoChange {
    const char* name;
    const char* setup;  // keys that lead to the state (may be empty)
    const char* key;    // a key that changes nothing there
};

void PrintTo(const NoChange& n, std::ostream* os) { *os << "\"" << n.setup << "\" then " << n.key; }

class NoChangeTest : public ViewerTest, public ::testing::WithParamInterface<NoChange> {};

// The key is read (the program wakes and sleeps again) and draws nothing;
// a real change afterwards draws exactly one frame.
TEST_P(NoChangeTest, DrawsNoFrame)
{
    const NoChange& p = GetParam();
    Image before = initial_;
    if (*p.setup) {
        ASSERT_TRUE(type_and_settle(p.setup, &before));
    }
    uint64_t frames = viewer_->frames();
    long wakeups = viewer_->wakeups();
    ASSERT_TRUE(viewer_->press(p.key));
    double end = e2e::now() + 60;
    while (viewer_->wakeups() == wakeups && e2e::now() < end) usleep(20000);
    ASSERT_GT(viewer_->wakeups(), wakeups) << "the viewer never woke up for the key";
    EXPECT_TRUE(stays_unchanged(*viewer_, before, 1.5)) << "after " << p.key;
    Image after;
    ASSERT_TRUE(type_and_settle("a", &after));
    EXPECT_EQ(viewer_->frames(), frames + 1) << "one change, one frame";
    EXPECT_NE(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NoChangeTest,
    ::testing::Values(NoChange{"unbound_x", "", "x"}, NoChange{"E_without_a_picture", "", "E"},
                      NoChange{"S_in_surface_mode", "", "S"},
                      NoChange{"W_in_wireframe_mode", "w", "W"}, NoChange{"0_with_gamma_off", "", "0"},
                      NoChange{"1_with_gamma_on", "1", "1"}, NoChange{"Down_at_0", "Down*75", "Down"},
                      NoChange{"Up_at_180", "Up*105", "Up"}),
    [](const ::testing::TestParamInfo<NoChange>& info) { return std::string(info.param.name); });

// While nothing changes the process sleeps: no CPU time over a few seconds,
// after the first frame and after a change alike.
TEST_F(ViewerTest, UsesNoCpuWhileNothingChanges)
{
    auto idle_ticks = [&] {
        long t0 = viewer_->cpu_ticks();
        uint64_t f0 = viewer_->frames();
        usleep(2500000);
        EXPECT_EQ(viewer_->frames(), f0);
        return viewer_->cpu_ticks() - t0;
    };
    EXPECT_LE(idle_ticks(), 2) << "CPU ticks used in 2.5 s after the first frame";
    Image wire;
    ASSERT_TRUE(type_and_settle("w", &wire));
    EXPECT_LE(idle_ticks(), 2) << "CPU ticks used in 2.5 s after a change";
}

// Fifty arrow presses at once: the changes are not drawn one frame each, and
// the last frame shows all of them.
TEST_F(ViewerTest, BurstOfArrowsDrawsFewerFramesThanPresses)
{
    uint64_t frames = viewer_->frames();
    Image after;
    ASSERT_TRUE(type_and_settle("Left*50", &after));
    EXPECT_LT(viewer_->frames() - frames, 50u);
    View v("turned");
    v.iph = 50;
    Image expected;
    ASSERT_TRUE(expected_picture(v, &expected));
    EXPECT_TRUE(same_picture(after, expected));
    EXPECT_TRUE(overlay_ok(after));
    EXPECT_EQ(line_pixels(after, kThLine), line_pixels(initial_, kThLine));
    EXPECT_NE(line_pixels(after, kPhLine), line_pixels(initial_, kPhLine));
}

// --------------------------------------------------------------- resizing

// The picture keeps its place and size: a larger window shows the clear
// colour beyond 800 x 600, a smaller one the top-left part.
TEST_F(ViewerTest, ResizeNeitherMovesNorScalesThePicture)
{
    auto resize_and_settle = [&](int w, int h, Image* out) {
        uint64_t frames = viewer_->frames();
        viewer_->resize(w, h);
        std::string why;
        bool ok = viewer_->settle(frames + 1, out, &why);
        EXPECT_TRUE(ok) << "resize to " << w << " x " << h << ": " << why;
        EXPECT_EQ(out->w, w);
        EXPECT_EQ(out->h, h);
        return ok && out->w == w && out->h == h;
    };
    Image big, small, back;
    ASSERT_TRUE(resize_and_settle(1000, 800, &big));
    EXPECT_EQ(crop(big, W, H), initial_) << "the 800 x 600 part of the enlarged window";
    long beyond = 0;
    for (int y = 0; y < big.h; y++)
        for (int x = 0; x < big.w; x++)
            if ((x >= W || y >= H) && big.at(x, y) != kBackground) beyond++;
    EXPECT_EQ(beyond, 0) << "pixels beyond 800 x 600 that are not the clear colour";

    ASSERT_TRUE(resize_and_settle(400, 300, &small));
    EXPECT_EQ(small, crop(initial_, 400, 300)) << "the shrunk window is not the top-left part";

    ASSERT_TRUE(resize_and_settle(W, H, &back));
    EXPECT_EQ(back, initial_) << "the picture is not restored at 800 x 600";
}

}  // namespace
