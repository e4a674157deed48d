// The one reader of the programs' options, through each program's own
// reader: the same grammar and messages wherever an option is taken, what
// the viewer leaves for the toolkit, and the tables against the usage texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "view/state.h"
#include "options/tables.h"
#include "range/options.h"
#include "scene/marks.h"
#include "snapshot/options.h"

namespace {

enum Program { kSnapshot = 1, kRange = 2, kViewer = 4 };

// The program's message for the arguments, "" when it takes them.
std::string message(Program p, const std::vector<std::string>& args)
{
    nmarks = 0;
    outline = outline_asked = 0;
    std::string error;
    if (p == kSnapshot) {
        Options o;
        parse_options(args, &o, &error);
    } else if (p == kRange) {
        RangeOptions o;
        parse_range_options(args, &o, &error);
    } else {
        std::vector<std::string> all{"hsv-viewer"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int argc = int(all.size());
        ViewerOptions o;
        take_options(&argc, argv.data(), &o, &error);
    }
    return error;
}

std::vector<std::string> marks(int n)
{
    std::vector<std::string> args;
    for (int i = 0; i < n; i++) args.insert(args.end(), {"--mark", "red"});
    return args;
}

TEST(Options, EachProgramReadsAnOptionAlike)
{
    struct Case {
        int programs;
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {kSnapshot | kRange, {"--bogus"}, "unknown option '--bogus'"},
        {kSnapshot | kRange, {"--bogus=1"}, "--bogus takes no value"},
        {kSnapshot, {"--prism=1"}, "--prism takes no value"},
        {kRange, {"--json=1"}, "--json takes no value"},
        {kSnapshot | kRange | kViewer, {"--units"}, "--units needs a value"},
        {kSnapshot | kViewer, {"--mark", "red", "--mark"}, "--mark needs a value"},
        {kSnapshot | kRange, {"--units=opencv", "--units", "degrees"}, "--units given twice"},
        {kSnapshot | kRange, {"--mask-out", "a.png", "--mask-out=-"}, "--mask-out given twice"},
        {kRange, {"--train", "a:b", "--train"}, "--train given twice"},
        {kSnapshot, {"-o", "a.png", "-o", "b.png"}, "-o given twice"},
        // The second is refused as given twice before its value is looked at.
        {kSnapshot, {"--tilt", "1", "--tilt", "x"}, "--tilt given twice"},
        {kSnapshot | kRange | kViewer, {"--mask-out", "-"}, "--mask-out: give a file name"},
        {kSnapshot | kViewer, {"--preview-out="}, "--preview-out: give a file name"},
        {kSnapshot, {"-o", ""}, "-o: the file name is empty"},
        {kSnapshot, {"--image="}, "--image: the file name is empty"},
        {kSnapshot, {"--tilt=1e3"}, "--tilt: '1e3' is not a whole number of degrees"},
        {kSnapshot, {"--tilt", "-"}, "--tilt: '-' is not a whole number of degrees"},
        // A value is the next argument, whatever it looks like.
        {kSnapshot, {"--tilt", "--prism"}, "--tilt: '--prism' is not a whole number of degrees"},
        {kSnapshot, {"--tilt", "181"}, "--tilt: 181 is out of range (0..180)"},
        {kSnapshot, {"--turn=-1"}, "--turn: -1 is out of range (0..359)"},
        {kSnapshot, {"--tilt", "99999999999999999999"}, "--tilt: 99999999999999999999 is out of range (0..180)"},
        {kSnapshot, {"--readout", "1"}, "--readout: '1' is not X,Y"},
        {kSnapshot, {"--readout", "800,0"}, "--readout X: 800 is out of range (0..799)"},
        {kSnapshot, {"--readout", "1,2,3"}, "--readout Y: '2,3' is not a whole number of pixels"},
        {kSnapshot | kViewer, marks(33), "--mark: at most 32 colours can be marked"},
        // The first fault ends the reading.
        {kSnapshot, {"--tilt", "999", "--bogus"}, "--tilt: 999 is out of range (0..180)"},
        {kSnapshot | kRange, {"--help", "--bogus"}, ""},
        {kSnapshot | kRange, {"--bogus", "-h"}, "unknown option '--bogus'"},
        {kSnapshot | kRange, {"--version=1"}, "--version takes no value"},
        // The viewer lets a later one replace an earlier, and leaves what is
        // not its own, a flag given a value included, for the toolkit.
        {kViewer, {"--units", "opencv", "--units", "degrees", "--range", "1-2,1-2,1-2", "--range", "0-10,0-100,0-100"},
         ""},
        {kViewer, {"--bogus", "--outline=1", "-x=1"}, ""},
        // '-' is standard input, not an option.
        {kSnapshot, {"-"}, "unexpected argument '-'"},
        {kRange, {"-"}, "give a picture after the range"},
    };
    for (const Case& c : cases)
        for (Program p : {kSnapshot, kRange, kViewer}) {
            if (!(c.programs & p)) continue;
            std::string line;
            for (const std::string& a : c.args) line += "[" + a + "] ";
            SCOPED_TRACE(std::to_string(p) + ": " + line);
            EXPECT_EQ(message(p, c.args), c.says);
        }
}

TEST(Options, ViewerLeavesTheToolkitsArgumentsInOrder)
{
    std::vector<std::string> args = {"hsv-viewer", "-display", "--mark", "-sync", "p.png", "--outline=1",
                                     "--mark=teal", "-geometry", "10x10", "--", "-display"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int argc = int(args.size());
    nmarks = 0;
    ViewerOptions o;
    std::string error;
    ASSERT_TRUE(take_options(&argc, argv.data(), &o, &error)) << error;
    std::vector<std::string> left(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(left, (std::vector<std::string>{"hsv-viewer", "-display", "--mark", "-sync", "--outline=1", "-geometry",
                                              "10x10", "--", "-display"}));
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_EQ(o.image, "p.png");
    EXPECT_EQ(nmarks, 1);
}

// The page's address takes hsv-snapshot's options by their names (its
// pictures are checked against hsv-snapshot's).
TEST(Options, AddressTakesSnapshotsOptions)
{
    for (const Option& a : address_options) {
        bool found = false;
        for (const Option& s : snapshot_options)
            found = found || (s.is(a) && s.kind == a.kind && s.repeat == a.repeat && s.whole.lo == a.whole.lo &&
                              s.whole.hi == a.whole.hi);
        EXPECT_TRUE(found) << a.name;
    }
}

TEST(Options, UsageNamesEveryOption)
{
    for (const Option& o : snapshot_options) EXPECT_NE(std::string(usage_text).find(o.name), std::string::npos) << o.name;
    for (const Option& o : range_options) EXPECT_NE(std::string(range_usage).find(o.name), std::string::npos) << o.name;
}

}  // namespace
