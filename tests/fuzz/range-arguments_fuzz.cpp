// hsv-range's command line: the input split at NUL bytes into arguments.
// parse_range_options takes them with every value within its bounds (the
// picks whole pixels, the tolerance and range within theirs, a file name
// wherever one is needed) or refuses them with one printable line.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "range/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes go into the last argument and each NUL opens a new one. So "a\0b" gives {"a", "b"} and
    // empty input gives one empty argument. Reading stops once there are 64 arguments, and later
    // bytes are ignored.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() < 64; i++) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    RangeOptions o;
    std::string error;
    if (!parse_range_options(args, &o, &error)) {
        FUZZ_CHECK(one_line(error), error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    // A help or version request carries no task, so there is nothing more to check.
    if (o.help || o.version) return 0;
    const HsvRange& r = o.range;
    switch (o.task) {
    // Fits and training runs share the pick, tolerance and file checks below.
    case RangeOptions::kFit:
    case RangeOptions::kTrain: {
        bool object = false;
        for (const PickGroup& g : o.groups) {
            size_t classed = 0;
            for (const std::vector<Pick>& picks : g.classes) {
                classed += picks.size();
                for (const Pick& p : picks) FUZZ_CHECK(p.x >= 0 && p.y >= 0 && p.r >= 0, "a negative class pick");
            }
            // Every group names a picture and holds at least one pick of some kind: object,
            // background or class.
            FUZZ_CHECK(!g.picture.empty() && g.picks.size() + g.background.size() + classed > 0, "a group without picks");
            // A group holds one pick list per named class. Once classes are named, plain object
            // picks are refused.
            FUZZ_CHECK(g.classes.size() == o.class_names.size() && (o.class_names.empty() || g.picks.empty()),
                       "picks outside a class, or classes other than those named");
            // One object or class pick in any group is enough for the whole fit.
            object = object || !g.picks.empty() || classed > 0;
            for (const std::vector<Pick>* kind : {&g.picks, &g.background})
                for (const Pick& p : *kind) FUZZ_CHECK(p.x >= 0 && p.y >= 0 && p.r >= 0, "a negative pick");
        }
        FUZZ_CHECK(o.class_names.size() <= 254, "more than 254 classes");
        // A training run takes its pictures from labelled sets instead of groups. A fit needs an
        // object pick somewhere.
        FUZZ_CHECK(o.task == RangeOptions::kTrain ? o.groups.empty() && !o.train.empty() : object,
                   "a fit without an object pick, or a set without pictures");
        for (const std::vector<Labelled>* set : {&o.train, &o.test})
            for (const Labelled& l : *set)
                FUZZ_CHECK(!l.picture.empty() && !l.mask.empty() && l.picture != "-" && l.mask != "-",
                           "a labelled picture without a file");
        // The tolerance's bounds depend on the units chosen, through hue_top and level_top.
        FUZZ_CHECK(o.tolerance.h >= 0 && o.tolerance.h <= hue_top(o.units) && o.tolerance.s >= 0 &&
                       o.tolerance.s <= level_top(o.units) && o.tolerance.v >= 0 && o.tolerance.v <= level_top(o.units),
                   "tolerance out of bounds");
        // A fit or training run reads no single picture and writes no mask.
        FUZZ_CHECK(o.picture.empty() && o.mask_out.empty(), "a fit's picture or mask");
        break;
    }
    case RangeOptions::kClasses:
        // The label map must not overwrite the picture or the classes file it comes from.
        FUZZ_CHECK(!o.picture.empty() && !o.classes_file.empty() && o.labels_out != o.picture &&
                       o.labels_out != o.classes_file && o.groups.empty() && o.train.empty(),
                   "a classes file's picture or label map");
        break;
    case RangeOptions::kShare:
        // Sharing needs a picture, and its mask must not overwrite it. It then meets every rule
        // for --opencv as well.
        FUZZ_CHECK(!o.picture.empty() && o.mask_out != o.picture, "the share's picture or mask");
        [[fallthrough]];
    case RangeOptions::kOpenCv:
        FUZZ_CHECK(o.groups.empty() && o.train.empty() && o.test.empty(), "picks or sets without --fit or --train");
        // Here the range is checked against fixed bounds of 0..360 and 0..100, not against the
        // units.
        FUZZ_CHECK(r.h1 >= 0 && r.h1 <= 360 && r.h2 >= 0 && r.h2 <= 360 && r.s1 >= 0 && r.s1 <= r.s2 &&
                       r.s2 <= 100 && r.v1 >= 0 && r.v1 <= r.v2 && r.v2 <= 100,
                   "range out of bounds");
        break;
    }
    // This is checked after the switch and covers only --opencv, which prints and reads or writes
    // no file.
    if (o.task == RangeOptions::kOpenCv) FUZZ_CHECK(o.picture.empty() && o.mask_out.empty(), "--opencv with a file");
    return 0;
}
