// hsv-snapshot as a user runs it: command lines good and bad, what lands on
// disk, and the transparent and cropped pictures.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include "png_read.h"
#include "test_images.h"

namespace {

const std::string kSnapshot = SNAPSHOT_BIN;

struct Result {
    int status = -1;  // exit status, -1 if it did not exit normally
    std::string out, err;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder for each test, removed afterwards.
class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/hsv-snapshot-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { system(("rm -rf '" + dir_ + "'").c_str()); }

    // Runs the tool in the test's folder; stdout goes to 'out' unless given.
    Result run(const std::vector<std::string>& args, const char* stdout_path = nullptr)
    {
        std::string out = stdout_path ? stdout_path : dir_ + "/../" + name() + ".out";
        std::string err = dir_ + "/../" + name() + ".err";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(kSnapshot.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!stdout_path) r.out = slurp(out), unlink(out.c_str());
        r.err = slurp(err);
        unlink(err.c_str());
        return r;
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        if (d) closedir(d);
        return names;
    }

    PngData picture(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-o", "p.png"});
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        PngData png;
        std::string why;
        EXPECT_TRUE(read_png(dir_ + "/p.png", &png, &why)) << why;
        return png;
    }

    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    std::string dir_;
};

struct BadLine {
    std::vector<std::string> args;
    std::string says;  // part of the one-line message
};

std::vector<uint8_t> text_bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(Snapshot, BadCommandLinesExitTwoWithOneLineAndWriteNothing)
{
    const BadLine cases[] = {
        {{"--bogus", "-o", "a.png"}, "unknown option '--bogus'"},
        {{"-x", "-o", "a.png"}, "unknown option '-x'"},
        {{"-o", "a.png", "--tilt"}, "--tilt needs a value"},
        {{"--tilt", "12abc", "-o", "a.png"}, "'12abc' is not a whole number"},
        {{"--tilt", "1e3", "-o", "a.png"}, "'1e3' is not a whole number"},
        {{"--tilt", "", "-o", "a.png"}, "'' is not a whole number"},
        {{"--turn", " 5", "-o", "a.png"}, "' 5' is not a whole number"},
        {{"--tilt", "99999999999", "-o", "a.png"}, "out of range (0..180)"},
        {{"--tilt", "181", "-o", "a.png"}, "181 is out of range (0..180)"},
        {{"--tilt=-1", "-o", "a.png"}, "-1 is out of range (0..180)"},
        {{"--turn", "360", "-o", "a.png"}, "360 is out of range (0..359)"},
        {{"--turn", "-1", "-o", "a.png"}, "-1 is out of range (0..359)"},
        {{"--tilt", "10", "--tilt", "20", "-o", "a.png"}, "--tilt given twice"},
        {{"--prism=1", "-o", "a.png"}, "--prism takes no value"},
        {{"stray", "-o", "a.png"}, "unexpected argument 'stray'"},
        {{"--prism"}, "no output file"},
        {{}, "no output file"},
        {{"-o", ""}, "file name is empty"},
        {{"-o", "a.png", "-o", "b.png"}, "-o given twice"},
        {{"--mark", "nope", "-o", "a.png"}, "--mark: 'nope' is not a colour"},
        {{"--mark", "rgb(256, 0, 0)", "-o", "a.png"}, "'rgb(256, 0, 0)' is not a colour (a level above 255)"},
        {{"--mark=hsv(400, 50%, 50%)", "-o", "a.png"}, "(the hue is above 360)"},
        {{"--mark", "", "-o", "a.png"}, "'' is not a colour (empty)"},
        {{"--mark", "red", "--mark"}, "--mark needs a value"},
        {{"--mark", "red"}, "no output file"},
        {{"--readout", "5", "-o", "a.png"}, "'5' is not X,Y"},
        {{"--readout", "800,0", "-o", "a.png"}, "800 is out of range (0..799)"},
        {{"--readout", "1,x", "-o", "a.png"}, "'x' is not a whole number of pixels"},
    };
    for (const BadLine& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.compare(0, 14, "hsv-snapshot: "), 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(Snapshot, GoodCommandLinesWriteOnePng)
{
    const std::vector<std::vector<std::string>> cases = {
        {"-o", "a.png"},
        {"--tilt", "0", "--turn", "359", "-o", "a.png"},
        {"--tilt=180", "--turn=0", "--prism", "--tree", "--wireframe", "--axes", "--gamma", "--no-text", "-o", "a.png"},
        {"-o", "a.png", "--transparent", "--crop"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(files(), std::vector<std::string>{"a.png"});
        PngData png;
        std::string why;
        EXPECT_TRUE(read_png(dir_ + "/a.png", &png, &why)) << why;
        unlink((dir_ + "/a.png").c_str());
    }
}

TEST_F(Snapshot, HelpAndVersionGoToStandardOutput)
{
    Result help = run({"--prism", "-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: hsv-snapshot [options] -o FILE\n", 0), 0u) << help.out;
    for (const char* option : {"--tilt", "--turn", "--prism", "--tree", "--wireframe", "--axes", "--gamma",
                               "--no-text", "--transparent", "--crop", "-o FILE", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(run({"--help"}).out, help.out);
    Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("hsv-snapshot ") + PROJECT_VERSION + "\n");
    EXPECT_TRUE(files().empty());
}

// A file that cannot be written: exit 1, one line, and nothing left behind,
// neither the file nor the temporary one beside it.
TEST_F(Snapshot, UnwritableTargetsExitOneAndLeaveNothing)
{
    ASSERT_EQ(mkdir((dir_ + "/taken").c_str(), 0755), 0);
    for (const char* target : {"missing/a.png", "taken"}) {
        SCOPED_TRACE(target);
        Result r = run({"-o", target});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string("cannot write ") + target), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(files(), std::vector<std::string>{"taken"});
    }
    Result full = run({"-o", "-"}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
}

TEST_F(Snapshot, ReplacesAnExistingFileAndWritesStandardOutputAlike)
{
    std::ofstream(dir_ + "/a.png") << "old";
    ASSERT_EQ(run({"--prism", "-o", "a.png"}).status, 0);
    std::string file = slurp(dir_ + "/a.png");
    EXPECT_EQ(file.compare(1, 3, "PNG"), 0);
    Result piped = run({"--prism", "-o", "-"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, file);
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/a.png").c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file gets the usual permissions";
}

const uint8_t* at(const PngData& p, int x, int y) { return &p.rgba[(size_t(y) * p.w + x) * 4]; }

// In this wireframe view the grey value axis shows its level 80, the very
// grey of the background, at (500, 349): a drawn pixel that must stay opaque
// and inside the crop, though its colour is the background's.
TEST_F(Snapshot, TransparencyAndCropFollowWhatWasDrawnNotItsColour)
{
    const std::vector<std::string> view{"--wireframe", "--no-text", "--tilt", "76", "--turn", "10"};
    PngData rgb = picture(view);
    std::vector<std::string> t = view;
    t.push_back("--transparent");
    PngData rgba = picture(t);
    ASSERT_FALSE(rgb.alpha);
    ASSERT_TRUE(rgba.alpha);
    ASSERT_EQ(rgb.w * rgb.h, 800 * 600);
    ASSERT_EQ(rgba.w * rgba.h, 800 * 600);

    int x0 = 800, y0 = 600, x1 = -1, y1 = -1;
    long grey_drawn = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            const uint8_t* a = at(rgba, x, y);
            const uint8_t* b = at(rgb, x, y);
            ASSERT_TRUE(a[3] == 0 || a[3] == 255) << x << "," << y;
            ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x << "," << y;
            bool grey = b[0] == 80 && b[1] == 80 && b[2] == 80;
            if (a[3] == 0) {
                ASSERT_TRUE(grey) << "transparent but not background at " << x << "," << y;
                continue;
            }
            grey_drawn += grey;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    EXPECT_GT(grey_drawn, 0) << "the fixture lost its point: no drawn pixel of the background's grey";
    EXPECT_EQ(at(rgba, 0, 0)[3], 0);
    // The pyramid's apex, the model origin, is the lowest point: row 440.
    EXPECT_EQ(y1, 440);

    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        std::vector<std::string> c = transparent ? t : view;
        c.push_back("--crop");
        PngData cropped = picture(c);
        ASSERT_EQ(cropped.w, x1 - x0 + 1);
        ASSERT_EQ(cropped.h, y1 - y0 + 1);
        EXPECT_EQ(cropped.alpha, transparent);
        for (int y = 0; y < cropped.h; y++)
            for (int x = 0; x < cropped.w; x++)
                ASSERT_EQ(0, memcmp(at(cropped, x, y), at(transparent ? rgba : rgb, x0 + x, y0 + y), 4))
                    << x << "," << y;
    }
}


std::vector<uint8_t> slurp_bytes(const std::string& path)
{
    std::string s = slurp(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The box of pixels where two pictures differ: x0, y0, x1, y1 (x1 < 0 if none).
std::array<int, 4> differing_box(const PngData& a, const PngData& b)
{
    std::array<int, 4> box{a.w, a.h, -1, -1};
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            size_t i = (size_t(y) * a.w + x) * 4;
            if (std::equal(&a.rgba[i], &a.rgba[i + 3], &b.rgba[i])) continue;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}

// A mark keeps within 15 x 15 pixels; its label is text, so --no-text leaves
// it out, and with text it reaches beyond the mark.
TEST_F(Snapshot, MarkIsSmallAndItsLabelIsText)
{
    for (const char* colour : {"white", "#2158a6", "black"}) {
        SCOPED_TRACE(colour);
        auto mark = differing_box(picture({"--no-text"}), picture({"--no-text", "--mark", colour}));
        ASSERT_GE(mark[2], 0) << "nothing drawn";
        EXPECT_LE(mark[2] - mark[0] + 1, 15);
        EXPECT_LE(mark[3] - mark[1] + 1, 15);
        auto labelled = differing_box(picture({}), picture({"--mark", colour}));
        EXPECT_GT(labelled[2] - labelled[0] + 1, 15 + 9 * (int)strlen(colour) - 9);
    }
}

// Pictures for --image, written beside the test's folder (not in it: the
// folder must hold only what the tool wrote).
class SnapshotImage : public Snapshot {
protected:
    void SetUp() override
    {
        Snapshot::SetUp();
        in_ = dir_ + ".in";
        mkdir(in_.c_str(), 0755);
    }
    void TearDown() override
    {
        system(("rm -rf '" + in_ + "'").c_str());
        Snapshot::TearDown();
    }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        write_file(in_ + "/" + name, bytes);
        return in_ + "/" + name;
    }
    // 64 x 16: a red band, then an orange and a blue one.
    std::string picture_file()
    {
        PngPicture p;
        p.width = 64;
        p.height = 16;
        p.colour_type = PNG_COLOR_TYPE_RGB;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                int band = x * 3 / p.width;
                uint16_t c[3][3] = {{220, 10, 20}, {250, 140, 0}, {20, 40, 200}};
                p.samples.insert(p.samples.end(), {c[band][0], c[band][1], c[band][2]});
            }
        return file("bands.png", encode_png(p));
    }
    std::string in_;
};

// A picture that cannot be read, or options that do not fit together: exit
// 2, one line naming the file or the option, and neither picture written.
TEST_F(SnapshotImage, BadPicturesAndOptionsExitTwoAndWriteNothing)
{
    std::string good = picture_file();
    std::vector<uint8_t> png = slurp_bytes(good);
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<uint8_t> bomb = png;  // IHDR claims 65535 x 65535, with its CRC made good
    for (int i = 16; i < 24; i++) bomb[i] = (i % 4 < 2) ? 0 : 0xff;
    uint32_t crc = crc32(0, &bomb[12], 17);
    for (int i = 0; i < 4; i++) bomb[29 + i] = uint8_t(crc >> (24 - 8 * i));
    JpegPicture j;
    j.width = j.height = 32;
    j.samples.assign(32 * 32 * 3, 100);
    std::vector<uint8_t> jpeg = encode_jpeg(j);
    std::vector<uint8_t> cut_jpeg(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3);
    // A bad picture with a mask asked for: neither file may be left.
    auto masked = [](const std::string& picture) {
        return std::vector<std::string>{"--image", picture, "--range", "0-30,0-100,0-100", "--mask-out", "m.png"};
    };
    const BadLine cases[] = {
        {masked(in_ + "/missing.png"), "missing.png: No such file or directory"},
        {masked(in_), "is a directory"},
        {masked(file("empty.png", {})), "empty.png: empty"},
        {masked(file("notes.png", {'h', 'e', 'l', 'l', 'o', '\n'})), "notes.png: not a PNG or JPEG"},
        {masked(file("half.png", truncated)), "half.png: truncated"},
        {masked(file("bomb.png", bomb)), "bomb.png: 65535 x 65535 pixels is more than the limit"},
        {masked(file("cut.jpg", cut_jpeg)), "cut.jpg: truncated"},
        {{"--range", "0-10,0-100,0-100", "--mask-out", "m.png"}, "--mask-out needs a picture and --range"},
        {{"--image", good, "--range", "0-400,0-100,0-100"}, "--range: '0-400,0-100,0-100' is not a range"},
        {{"--image", good, "--mask-out", "m.png"}, "--mask-out needs a picture and --range"},
        {{"--image", good, "--preview-out", "m.png"}, "--preview-out needs a picture and --range"},
        {{"--image", good, "--surface", "--wireframe"}, "--surface and --wireframe together"},
        {{"--image", good, "--range", "0-10,0-100,0-100", "--mask-out", "-"}, "--mask-out: give a file name"},
        {{"--image", good, "--range", "0-10,0-100,0-100", "--preview-out", ""}, "--preview-out: give a file name"},
        {{"--image", good, "--range", "0-10,0-100,0-100", "--mask-out", "m.png", "--preview-out", "m.png"},
         "--mask-out and --preview-out name the same file"},
        {{"--image", good, "--range", "0-10,0-100,0-100", "--mask-out", good}, "--mask-out names the picture"},
        {{"--image", good, "--units", "opencv"}, "--units goes with --range"},
        {{"--image", good, "--range", "0-10,0-255,0-256", "--units", "opencv"}, "--range: '0-10,0-255,0-256': value 256 is past 255"},
        {{"--image", good, "--units=opencv-fill", "--range", "0-10,0-255,0-255"}, "--units: 'opencv-fill' is not a unit"},
        // A classes file that cannot be read or is not one, read before the picture.
        {{"--image", good, "--classes-file", in_ + "/missing.txt"}, "missing.txt: No such file or directory"},
        {{"--image", good, "--classes-file",
          file("bad.txt", text_bytes("units degrees\n# two\nred 340-20,50-100,50-100\nblue 200-260,50-100\n")),
          "--range", "0-30,0-100,0-100", "--mask-out", "m.png"},
         "hsv-snapshot: " + in_ + "/bad.txt: line 4: '200-260,50-100' is not a range"},
        {{"--classes-file", file("no-class.txt", text_bytes("units opencv\n\n"))}, "no-class.txt: line 3: no class"},
        {{"--classes-file", file("units.txt", text_bytes("red 0-10,0-100,0-100\n"))},
         "units.txt: line 1: the file starts with 'units UNITS'"},
        {{"--classes-file", ""}, "--classes-file: the file name is empty"},
    };
    for (const BadLine& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "a.png"});
        std::string line;
        for (const std::string& a : args) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_TRUE(files().empty());
    }
}

// The mask is what cv2.inRange gives: one grey channel, 255 inside the range
// and 0 outside. The preview is the picture with what lies outside the range
// dimmed toward the background's grey, what lies inside as it is. Both are
// written in the one run, beside the view.
TEST_F(SnapshotImage, MaskAndPreviewOfWhatTheRangeHolds)
{
    std::string path = picture_file();
    Result r = run({"--image", path, "--range", "340-50,50-100,50-100", "--mask-out", "m.png", "--preview-out",
                    "p.png", "-o", "a.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> mask_file = slurp_bytes(dir_ + "/m.png");
    ASSERT_GT(mask_file.size(), 26u);
    EXPECT_EQ(mask_file[24], 8) << "8 bits a sample";
    EXPECT_EQ(mask_file[25], 0) << "one grey channel";
    PngData mask, preview, original;
    std::string why;
    ASSERT_TRUE(read_png(dir_ + "/m.png", &mask, &why)) << why;
    ASSERT_TRUE(read_png(dir_ + "/p.png", &preview, &why)) << why;
    ASSERT_TRUE(read_png(path, &original, &why)) << why;
    ASSERT_EQ(mask.w, 64);
    ASSERT_EQ(mask.h, 16);
    ASSERT_EQ(preview.w, 64);
    ASSERT_EQ(preview.h, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = (size_t(y) * 64 + x) * 4;
            const uint8_t* m = &mask.rgba[i];
            const uint8_t* p = &preview.rgba[i];
            const uint8_t* o = &original.rgba[i];
            bool blue = x * 3 / 64 == 2;  // red (355 degrees) and orange (34) are in the range
            ASSERT_EQ(m[0], blue ? 0 : 255) << x << "," << y;
            for (int c = 0; c < 3; c++) EXPECT_EQ(p[c], blue ? 80 + (o[c] - 80) / 4 : o[c]) << x;
        }
    // The same view with the picture and without: the cloud is drawn, in
    // wireframe by default, and --surface brings the surfaces back.
    PngData cloud = picture({"--image", path}), wire = picture({"--wireframe"});
    PngData surface = picture({"--image", path, "--surface"}), plain = picture({});
    EXPECT_NE(cloud.rgba, wire.rgba);
    EXPECT_NE(differing_box(cloud, wire)[2], -1);
    EXPECT_LT(differing_box(surface, plain)[1], 170) << "only the overlay lines should differ";
    // A mask that cannot be written: status 1 and one line naming it.
    Result unwritable = run({"--image", path, "--range", "340-50,50-100,50-100", "--mask-out", "missing/m.png", "-o",
                             "b.png"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err.rfind("hsv-snapshot: cannot write missing/m.png", 0), 0u) << unwritable.err;
    EXPECT_EQ(unwritable.err.find('\n'), unwritable.err.size() - 1) << unwritable.err;
    // A range without a picture shows its shape in the solid.
    EXPECT_NE(differing_box(picture({"--range", "340-50,50-100,50-100", "--no-text"}), picture({"--no-text"}))[2], -1);
}

// With a classes file each colour of the cloud is drawn in the colour of
// its class (the middle of the class's range), a colour in no class dimmed
// as a colour outside a range is. The cloud's pixels are found by drawing
// the view with the picture and without: a class's outline may hide some
// of them, never all.
TEST_F(SnapshotImage, ClassesColourTheCloud)
{
    // Three bands of eight shades each: reds (hue about 355), oranges (34),
    // blues (233).
    PngPicture p;
    p.width = 48;
    p.height = 8;
    p.colour_type = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            uint16_t k = uint16_t(4 * (x % 8) + y % 2);
            uint16_t c[3][3] = {{uint16_t(220 - k), 10, 20}, {uint16_t(250 - k), 140, 0}, {20, 40, uint16_t(200 - k)}};
            const uint16_t* band = c[x / 16];
            p.samples.insert(p.samples.end(), {band[0], band[1], band[2]});
        }
    std::string picture_path = file("shades.png", encode_png(p));
    std::string classes = file("classes.txt", text_bytes("units degrees\n"
                                                         "red 340-20,50-100,50-100\n"
                                                         "green 80-160,50-100,50-100\n"
                                                         "blue 220-240,50-100,50-100\n"));
    const std::vector<std::string> view{"--outline", "--no-text", "--tilt", "50", "--turn", "200"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), view.begin(), view.end());
        return picture(more);
    };
    PngData cloud = with({"--image", picture_path}), solid = with({});
    PngData classed = with({"--image", picture_path, "--classes-file", classes});
    PngData outlines = with({"--classes-file", classes});
    // The middles of the ranges, worked by hand: red hue 0, blue 230, both
    // at saturation and value 75%.
    const uint8_t red[3] = {191, 48, 48}, blue[3] = {48, 72, 191};
    int found[3] = {0, 0, 0}, covered = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            const uint8_t* c = at(cloud, x, y);
            if (memcmp(c, at(solid, x, y), 3) == 0) continue;  // no point of the cloud here
            const uint8_t* got = at(classed, x, y);
            if (memcmp(got, at(outlines, x, y), 3) == 0) {
                covered++;  // an outline over the point, or the point in the outline's colour
                continue;
            }
            int band = c[2] > c[0] ? 2 : c[1] > 100 ? 1 : 0;
            uint8_t dimmed[3];
            for (int i = 0; i < 3; i++) dimmed[i] = uint8_t(80 + (c[i] - 80) / 4);
            const uint8_t* want = band == 0 ? red : band == 2 ? blue : dimmed;
            ASSERT_EQ(memcmp(got, want, 3), 0) << "band " << band << " at " << x << "," << y << ": "
                                               << int(got[0]) << " " << int(got[1]) << " " << int(got[2]);
            found[band]++;
        }
    for (int band = 0; band < 3; band++) EXPECT_GE(found[band], 5) << "band " << band;
    EXPECT_LT(covered, found[0] + found[1] + found[2]);
    // The outlines are drawn with or without a picture; a range given as
    // well is drawn too.
    EXPECT_NE(differing_box(outlines, solid)[2], -1);
    EXPECT_NE(with({"--classes-file", classes, "--range", "80-160,50-100,50-100"}).rgba, outlines.rgba);
}

}  // namespace
