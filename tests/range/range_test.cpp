// hsv-range as a user runs it: command lines good and bad, what it prints,
// what lands on disk; and hsv-viewer's masks, written before any window.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <png.h>

#include "colour/range.h"
#include "colour/separate.h"
#include "png_read.h"
#include "test_images.h"

namespace {

const std::string kRange = RANGE_BIN;
const std::string kViewer = VIEWER_BIN;

struct Result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// 8 x 2 pixels, RGBA. Row 0: red, red, orange (hue 30.12), yellow (60),
// green, blue, grey, and a transparent red. Row 1: dark red (value 50.2 %),
// pink (hue 329.88), white, black, red at alpha 128, cyan, a transparent
// blue, magenta (300). 14 pixels are not transparent.
const uint32_t kPixels[16] = {
    0xff0000ff, 0xff0000ff, 0xff8000ff, 0xffff00ff, 0x00ff00ff, 0x0000ffff, 0x808080ff, 0xff000000,
    0x800000ff, 0xff0080ff, 0xffffffff, 0x000000ff, 0xff000080, 0x00ffffff, 0x0000ff00, 0xff00ffff,
};

// An RGBA PNG of 0xRRGGBBAA words, 'width' a row.
void write_rgba(const std::string& path, const std::vector<uint32_t>& words, int width)
{
    PngPicture p;
    p.width = width;
    p.height = int(words.size()) / width;
    p.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    for (uint32_t c : words)
        p.samples.insert(p.samples.end(), {uint16_t(c >> 24), uint16_t(c >> 16 & 255), uint16_t(c >> 8 & 255),
                                           uint16_t(c & 255)});
    write_file(path, encode_png(p));
}

class Range : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/hsv-range-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        in_ = dir_ + ".in";
        mkdir(in_.c_str(), 0755);
        picture_ = in_ + "/p.png";
        write_rgba(picture_, std::vector<uint32_t>(kPixels, kPixels + 16), 8);
    }
    void TearDown() override { system(("rm -rf '" + dir_ + "' '" + in_ + "'").c_str()); }

    // Runs a program in the test's folder, standard input from 'in' if given.
    Result run(const std::string& program, const std::vector<std::string>& args, const char* in = nullptr,
               const char* out_path = nullptr, bool display = true)
    {
        std::string out = out_path ? out_path : in_ + "/out", err = in_ + "/err";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            if (in) dup2(open(in, O_RDONLY), 0);
            if (!display) unsetenv("DISPLAY");
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!out_path) r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    Result range(const std::vector<std::string>& args, const char* in = nullptr) { return run(kRange, args, in); }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        if (d) closedir(d);
        return names;
    }

    // The mask's levels, checking that it is one 8-bit grey channel.
    std::vector<int> mask(const std::string& name)
    {
        std::string bytes = slurp(dir_ + "/" + name);
        EXPECT_GT(bytes.size(), 26u);
        if (bytes.size() <= 26) return {};
        EXPECT_EQ(bytes[24], 8) << "8 bits a sample";
        EXPECT_EQ(bytes[25], 0) << "one grey channel";
        PngData png;
        std::string why;
        EXPECT_TRUE(read_png(dir_ + "/" + name, &png, &why)) << why;
        EXPECT_EQ(png.w, 8);
        EXPECT_EQ(png.h, 2);
        std::vector<int> levels;
        for (size_t i = 0; i < png.rgba.size(); i += 4) levels.push_back(png.rgba[i]);
        return levels;
    }

    std::string dir_, in_, picture_;
};

TEST_F(Range, PrintsWhatUsersAskFor)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::string p = "../" + in_.substr(in_.rfind('/') + 1) + "/p.png";
    const Case cases[] = {
        // Red through 340-20 with saturation from 50 and value from 25 %:
        // the two reds, the dark red and the half-transparent red.
        {{"340-20,50-100,25-100", p}, "4 of 14 pixels inside (28.6%)\n"},
        {{"0-360,0-100,0-100", p}, "14 of 14 pixels inside (100.0%)\n"},
        {{"0-0,0-0,0-100", p}, "3 of 14 pixels inside (21.4%)\n"},  // grey, white, black
        {{"200-210,0-100,0-100", p}, "0 of 14 pixels inside (0.0%)\n"},
        // 170-179 and 0-10 in half degrees; 127.5 and 63.75 rounded up.
        {{"--opencv", "340-20,50-100,25-100"}, "170 128 64 179 255 255\n0 128 64 10 255 255\n"},
        {{"--opencv", " 0 - 360 , 0-100, 0-100"}, "0 0 0 179 255 255\n"},
        // Orange and yellow, no tolerance: hue 30.12 rounded down to 30.11.
        {{"--fit", p, "2,0", "3,0", "--tolerance", "0,0,0"}, "30.11-60,100-100,100-100\n2 of 14 pixels inside (14.3%)\n"},
        // Within 1 pixel of (0, 1): dark red, red above it, pink beside it.
        {{"--fit", p, "0,1,1", "--tolerance=0,0,0"}, "329.88-0,100-100,50.19-100\n5 of 14 pixels inside (35.7%)\n"},
        {{"--fit", p, "0,0"}, "355-5,95-100,95-100\n3 of 14 pixels inside (21.4%)\n"},
        // The radius reaches past the picture's edge and over a transparent
        // pixel: grey (hue 0) and magenta (300). Every hue from 300 through
        // red at value 50.19 % or more: reds, pink, magenta, grey and white.
        {{"--fit", p, "7,0,1", "--tolerance", "0,0,0"}, "300-0,0-100,50.19-100\n8 of 14 pixels inside (57.1%)\n"},
        // Red against orange and pink: the fitted range already leaves them out.
        {{"--fit", p, "0,0", "--not", "2,0", "1,1"},
         "355-5,95-100,95-100\nprecision 100.0% recall 100.0%\n3 of 14 pixels inside (21.4%)\n"},
        // In OpenCV's numbers: the bounds are the range, two calls through red.
        {{"--units", "opencv", "--opencv", "170-8,50-255,40-255"}, "170 50 40 179 255 255\n0 50 40 8 255 255\n"},
        {{"--opencv", "250-3,0-255,0-255", "--units=opencv-full"}, "250 0 0 255 255 255\n0 0 0 3 255 255\n"},
        // Orange (H 15) and yellow (H 30) in whole steps, no tolerance.
        {{"--fit", p, "2,0", "3,0", "--tolerance", "0,0,0", "--units", "opencv"},
         "15-30,255-255,255-255\n2 of 14 pixels inside (14.3%)\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        Result r = range(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(files().empty());
    }
    // Red and yellow against the orange between them: a band the long way
    // round from yellow to red would leave orange out only by taking in every
    // green, blue and purple. The range stays within the object's fit, which
    // lets orange in, and a line says nothing tells them apart better.
    Result between = range({"--fit", p, "0,0", "3,0", "--not", "2,0"});
    EXPECT_EQ(between.status, 0);
    EXPECT_EQ(between.out, "355-65,95-100,95-100\nprecision 66.7% recall 100.0%\n5 of 14 pixels inside (35.7%)\n");
    EXPECT_NE(between.err.find("no range tells these picks apart"), std::string::npos) << between.err;
    // Red against the half-transparent red: nothing tells them apart, so the
    // fitted range stays, and a line says so.
    Result same = range({"--fit", p, "0,0", "--not", "4,1"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "355-5,95-100,95-100\nprecision 50.0% recall 100.0%\n3 of 14 pixels inside (21.4%)\n");
    EXPECT_NE(same.err.find("no range tells these picks apart"), std::string::npos) << same.err;
    Result piped = range({"340-20,50-100,25-100", "-"}, picture_.c_str());
    EXPECT_EQ(piped.out, "4 of 14 pixels inside (28.6%)\n");
}

// Picks on two pictures fit as picks on one picture of the two side by side:
// the same range, figures and share. The picks keep off the seam, where a
// radius would reach into the other picture.
TEST_F(Range, SeveralPicturesFitAsOneSideBySide)
{
    std::vector<uint32_t> q(kPixels, kPixels + 16), both;
    std::reverse(q.begin(), q.end());
    for (int y = 0; y < 2; y++) {
        both.insert(both.end(), kPixels + 8 * y, kPixels + 8 * y + 8);
        both.insert(both.end(), q.begin() + 8 * y, q.begin() + 8 * y + 8);
    }
    std::string second = in_ + "/q.png", wide = in_ + "/pq.png";
    write_rgba(second, q, 8);
    write_rgba(wide, both, 16);
    struct Case {
        std::vector<std::string> first, second;  // picks on p and on q
    };
    const Case cases[] = {
        {{"0,0"}, {"6,1"}},                                   // red on each
        {{"0,0", "1,1", "--not", "2,0"}, {"2,1", "--not", "4,0"}},
        {{"5,0,1", "--not", "0,1"}, {"1,0", "--not", "3,1,1"}},  // discs, a transparent pixel among them
        {{"0,0"}, {"--not", "0,0"}},                         // the second picture only background
        {{"0,1", "--not", "3,0"}, {"5,1", "--not", "1,1"}},
    };
    for (const Case& c : cases) {
        for (const char* units : {"degrees", "opencv"}) {
            std::vector<std::string> apart = {"--units", units, "--fit", picture_}, one = {"--units", units, "--fit", wide};
            apart.insert(apart.end(), c.first.begin(), c.first.end());
            apart.push_back("--fit");
            apart.push_back(second);
            apart.insert(apart.end(), c.second.begin(), c.second.end());
            // On the wide picture the second's picks move 8 to the right, and
            // all background picks follow one --not.
            std::vector<std::string> object, background;
            for (int side = 0; side < 2; side++) {
                bool after_not = false;
                for (const std::string& a : side ? c.second : c.first) {
                    if (a == "--not") {
                        after_not = true;
                        continue;
                    }
                    int x = std::stoi(a), comma = int(a.find(','));
                    std::string moved = std::to_string(x + 8 * side) + a.substr(size_t(comma));
                    (after_not ? background : object).push_back(moved);
                }
            }
            one.insert(one.end(), object.begin(), object.end());
            if (!background.empty()) one.push_back("--not");
            one.insert(one.end(), background.begin(), background.end());
            std::string line;
            for (const std::string& a : apart) line += "[" + a + "] ";
            SCOPED_TRACE(line);
            Result a = range(apart), b = range(one);
            EXPECT_EQ(a.status, 0) << a.err;
            EXPECT_EQ(a.out, b.out);
            EXPECT_EQ(a.err, b.err);
            EXPECT_NE(a.out.find("of 28 pixels inside"), std::string::npos) << a.out;
        }
    }
}

// The figures of a range learnt from labelled pictures are the direct count
// of the labelled pixels it holds and leaves out: over the training set, the
// held-out set and each picture, in every unit.
TEST_F(Range, TrainAndTestFiguresAreTheDirectCount)
{
    // Three pictures: the fixture, then two with its colours shifted in hue
    // and darkened. The masks label the reds as the object (white, grey or
    // any level), the rest as background (black), leave a few pixels
    // unlabelled (transparent) and one picture is labelled under its own
    // transparent pixels.
    std::vector<std::vector<uint32_t>> pictures(3), masks(3);
    for (int k = 0; k < 3; k++) {
        for (int i = 0; i < 16; i++) {
            uint32_t c = kPixels[i], r = c >> 24, g = c >> 16 & 255, b = c >> 8 & 255;
            if (k == 1) r = r * 3 / 4, g = std::min(255u, g + 20);
            if (k == 2) b = std::min(255u, b + 40), r = r * 7 / 8;
            pictures[k].push_back(r << 24 | g << 16 | b << 8 | (c & 255));
            bool reddish = r > 100 && g < 90 && b < 140;
            uint32_t label = reddish ? (k == 2 ? 0x808080ff : 0xffffffff) : 0x000000ff;
            if ((i + k) % 5 == 4) label = 0xffffff00;  // not labelled
            masks[k].push_back(label);
        }
        write_rgba(in_ + "/t" + std::to_string(k) + ".png", pictures[k], 8);
        write_rgba(in_ + "/m" + std::to_string(k) + ".png", masks[k], 8);
    }
    auto item = [&](int k) { return in_ + "/t" + std::to_string(k) + ".png:" + in_ + "/m" + std::to_string(k) + ".png"; };
    for (Units u : {Units::kDegrees, Units::kOpenCv, Units::kOpenCvFull}) {
        SCOPED_TRACE(units_name(u));
        Result r = range({"--train", item(0), item(1), "--test", item(2), "--per-picture", "--units", units_name(u)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), 6u) << r.out;
        HsvRange learnt;
        std::string why;
        ASSERT_TRUE(parse_range(lines[0], u, &learnt, &why)) << why;
        PickFigures each[3], train{0, 0, 0, 0};
        for (int k = 0; k < 3; k++) {
            each[k] = {0, 0, 0, 0};
            for (int i = 0; i < 16; i++) {
                uint32_t c = pictures[k][i], m = masks[k][i];
                if ((c & 255) == 0 || (m & 255) == 0) continue;
                bool in = colour_in_range(learnt, c >> 8), object = (m >> 8) != 0;
                (object ? (in ? each[k].object_in : each[k].object_out)
                        : (in ? each[k].background_in : each[k].background_out))++;
            }
        }
        for (int k = 0; k < 2; k++) {
            train.object_in += each[k].object_in, train.object_out += each[k].object_out;
            train.background_in += each[k].background_in, train.background_out += each[k].background_out;
        }
        EXPECT_GT(train.object_in, 0u);
        EXPECT_EQ(lines[1], "train: " + figures_text(train));
        EXPECT_EQ(lines[2], "test: " + figures_text(each[2]));
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(lines[3 + k], in_ + "/t" + std::to_string(k) + ".png: " + figures_text(each[k]));
    }
}

// 255 inside, 0 outside and where the picture is transparent, whatever the
// colour under the transparency.
TEST_F(Range, MaskIsWhatInRangeGives)
{
    Result r = range({"340-20,50-100,25-100", picture_, "--mask-out", "m.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 of 14 pixels inside (28.6%)\n");
    EXPECT_EQ(files(), std::vector<std::string>{"m.png"});
    EXPECT_EQ(mask("m.png"), (std::vector<int>{255, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
    std::ofstream(dir_ + "/m.png") << "old";
    ASSERT_EQ(range({"0-360,0-100,0-100", picture_, "--mask-out=m.png"}).status, 0);
    EXPECT_EQ(mask("m.png"), (std::vector<int>{255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 0, 255}));
}

TEST_F(Range, BadInputExitsTwoWithOneLineAndWritesNothing)
{
    std::string bad = in_ + "/bad.png";
    write_file(bad, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    write_rgba(in_ + "/small.png", std::vector<uint32_t>(4, 0xffffffff), 2);
    write_rgba(in_ + "/black.png", std::vector<uint32_t>(16, 0x000000ff), 8);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{}, "give a range and a picture"},
        {{"0-10,0-100,0-100"}, "give a picture after the range"},
        {{"0-10,0-100,0-100", picture_, "extra"}, "unexpected argument 'extra'"},
        {{"0-400,0-100,0-100", picture_, "--mask-out", "m.png"}, "'0-400,0-100,0-100' is not a range"},
        {{"50-10,60-20,0-100", picture_}, "runs backwards"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--opencv"}, "--opencv needs a range"},
        {{"--opencv", "0-10,0-100,0-100", picture_}, "--opencv takes one range"},
        {{"--opencv", "nope"}, "'nope' is not a range"},
        {{"--opencv", "--fit", picture_, "1,1"}, "--opencv and --fit together"},
        {{"--fit", picture_}, "--fit needs at least one X,Y"},
        {{"--fit", picture_, "1"}, "'1' is not a pick"},
        {{"--fit", picture_, "1,x"}, "'1,x' is not a pick"},
        {{"--fit", picture_, "-1,0"}, "unknown option '-1,0'"},
        {{"--fit", picture_, "1,1,1,1"}, "'1,1,1,1' is not a pick"},
        {{"--fit", picture_, "8,0"}, "pick 8,0 is outside the picture (8 x 2)"},
        {{"--fit", picture_, "0,2,5"}, "pick 0,2 is outside the picture (8 x 2)"},
        {{"--fit", picture_, "7,0"}, "all fully transparent"},
        {{"--fit", picture_, "1,1", "--tolerance", "400,0,0"}, "--tolerance: '400,0,0' is not a tolerance"},
        {{"--fit", picture_, "1,1", "--tolerance"}, "--tolerance needs a value"},
        {{"0-10,0-100,0-100", picture_, "--tolerance", "1,1,1"}, "--tolerance goes with --fit"},
        {{"--opencv", "0-10,0-100,0-100", "--mask-out", "m.png"}, "--mask-out goes with RANGE PICTURE"},
        {{"0-10,0-100,0-100", picture_, "--mask-out", "-"}, "--mask-out: give a file name"},
        {{"0-10,0-100,0-100", picture_, "--mask-out", picture_}, "--mask-out names the picture"},
        {{"0-10,0-100,0-100", in_ + "/missing.png", "--mask-out", "m.png"}, "missing.png: No such file"},
        {{"0-10,0-100,0-100", bad, "--mask-out", "m.png"}, "bad.png: "},
        {{"--fit", bad, "0,0"}, "bad.png: "},
        {{"--fit", picture_, "--not", "1,1"}, "background picks need an object pick"},
        {{"--fit", "--not", picture_, "1,1"}, "give the picture before --not"},
        {{"--fit", picture_, "0,0", "--not"}, "--not needs at least one X,Y"},
        {{"--fit", picture_, "0,0", "--not", "1,1", "--not", "2,1"}, "--not given twice"},
        {{"0-10,0-100,0-100", picture_, "--not", "1,1"}, "--not goes with --fit"},
        {{"0-10,0-100,0-100", picture_, "--units", "hsv"}, "--units: 'hsv' is not a unit"},
        {{"--opencv", "180-10,0-255,0-255", "--units", "opencv"}, "hue 180 is past 179"},
        {{"--units=opencv-full", "--opencv", "0-256,0-255,0-255"}, "hue 256 is past 255"},
        {{"0-10,0-256,0-255", picture_, "--units", "opencv"}, "saturation 256 is past 255"},
        {{"0-10.5,0-255,0-255", picture_, "--units", "opencv"}, "hue 10.5 is not a whole number"},
        {{"0-10,0-255,0-100", picture_, "--units", "opencv", "--units", "degrees"}, "--units given twice"},
        {{"--fit", picture_, "1,1", "--units", "opencv", "--tolerance", "2.5,1,1"}, "'2.5,1,1' is not a tolerance"},
        {{"--fit", picture_, "1,1", "--units", "opencv", "--tolerance", "180,1,1"}, "'180,1,1' is not a tolerance"},
        {{"--fit", picture_, "0,0", "--not", "0,0"}, "the object's and the background's picks are the same pixels"},
        {{"--fit", picture_, "0,0", "--not", "8,1"}, "pick 8,1 is outside the picture (8 x 2)"},
        {{"--fit", picture_, "0,0", "--fit", picture_, "8,0"}, "p.png: pick 8,0 is outside the picture (8 x 2)"},
        {{"--fit", picture_, "0,0", "--fit", picture_}, "--fit needs at least one X,Y"},
        {{"--not", "1,1", "--fit", picture_, "0,0"}, "give --not after a --fit's picks"},
        {{"--fit", picture_, "0,0", "--train", picture_ + ":" + picture_}, "--fit and --train together"},
        {{"--train"}, "--train needs at least one PICTURE:MASK"},
        {{"--train", picture_}, "is not PICTURE:MASK"},
        {{"--train", picture_ + ":-"}, "a set is read from files, not standard input"},
        {{"--test", picture_ + ":" + picture_}, "--test goes with --train"},
        {{"--train", picture_ + ":" + picture_, "--test"}, "--test needs at least one PICTURE:MASK"},
        {{"0-10,0-100,0-100", picture_, "--json"}, "--json goes with --train"},
        {{"--train", picture_ + ":" + in_ + "/small.png"}, "p.png: 8 x 2, but its mask"},
        {{"--train", picture_ + ":" + in_ + "/missing.png"}, "missing.png: No such file"},
        {{"--train", picture_ + ":" + picture_, "--test", bad + ":" + picture_}, "bad.png: "},
        {{"--train", picture_ + ":" + in_ + "/black.png"}, "no training pixel is the object's"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        Result r = range(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("hsv-range: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(Range, UnwritableOutputExitsOneAndLeavesNothing)
{
    ASSERT_EQ(mkdir((dir_ + "/taken").c_str(), 0755), 0);
    for (const char* target : {"missing/m.png", "taken"}) {
        SCOPED_TRACE(target);
        Result r = range({"0-10,0-100,0-100", picture_, "--mask-out", target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(std::string("cannot write ") + target), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(files(), std::vector<std::string>{"taken"});
    }
    Result full = run(kRange, {"--opencv", "0-10,0-100,0-100"}, nullptr, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
}

TEST_F(Range, HelpAndVersion)
{
    Result help = range({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: hsv-range RANGE PICTURE", 0), 0u) << help.out;
    for (const char* option : {"--mask-out", "--opencv", "--fit", "--not", "--tolerance", "--train", "--test",
                               "--per-picture", "--json", "--version", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(range({"0-10,0-100,0-100", "-h"}).out, help.out);
    Result version = range({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("hsv-range ") + PROJECT_VERSION + "\n");
}

// The viewer writes its mask and preview once the picture is read, before it
// opens a window: with no display at all the files are there, and a file
// that cannot be written ends it with one line and status 1, before the
// toolkit is asked for a window.
TEST_F(Range, ViewerWritesMaskAndPreviewBeforeItsWindow)
{
    Result r = run(kViewer, {picture_, "--range", "340-20,50-100,25-100", "--mask-out", "m.png", "--preview-out",
                             "p.png"},
                   nullptr, nullptr, false);
    EXPECT_NE(r.status, 0) << "no display to open";
    EXPECT_EQ(mask("m.png"), (std::vector<int>{255, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
    PngData preview;
    std::string why;
    ASSERT_TRUE(read_png(dir_ + "/p.png", &preview, &why)) << why;
    ASSERT_EQ(preview.rgba.size(), 16u * 4);
    // The orange pixel dimmed toward the background's grey: 80 + (c - 80) / 4.
    EXPECT_EQ(preview.rgba[2 * 4 + 0], 80 + (255 - 80) / 4);
    EXPECT_EQ(preview.rgba[2 * 4 + 1], 80 + (128 - 80) / 4);
    EXPECT_EQ(preview.rgba[2 * 4 + 2], 80 + (0 - 80) / 4);
    EXPECT_EQ(preview.rgba[0], 255);  // red, inside, as it is

    system(("rm -f '" + dir_ + "/m.png' '" + dir_ + "/p.png'").c_str());
    Result bad = run(kViewer, {picture_, "--range", "340-20,50-100,25-100", "--mask-out", "missing/m.png"}, nullptr,
                     nullptr, false);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("hsv-viewer: cannot write missing/m.png", 0), 0u) << bad.err;
    EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << bad.err;
    EXPECT_TRUE(files().empty());

    Result needs = run(kViewer, {"--range", "0-10,0-100,0-100", "--mask-out", "m.png"}, nullptr, nullptr, false);
    EXPECT_EQ(needs.status, 2);
    EXPECT_NE(needs.err.find("--mask-out needs a picture and --range"), std::string::npos) << needs.err;
}

// A classes file the viewer cannot use ends it with one line and status 2
// before the picture is read (no mask begun) and before any window.
TEST_F(Range, ViewerRefusesABadClassesFileBeforeItsWindow)
{
    const std::string text = "units degrees\nred 0-10\n";
    write_file(in_ + "/c.txt", std::vector<uint8_t>(text.begin(), text.end()));
    const struct {
        std::string file, says;
    } cases[] = {{in_ + "/c.txt", "c.txt: line 2: '0-10' is not a range"},
                 {in_ + "/none.txt", "none.txt: No such file or directory"}};
    for (const auto& c : cases) {
        Result r = run(kViewer, {picture_, "--classes-file", c.file, "--range", "340-20,50-100,25-100", "--mask-out",
                                 "m.png"},
                       nullptr, nullptr, false);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("hsv-viewer: " + in_ + "/" + c.says, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(files().empty());
    }
}

}  // namespace
