/*
 * Parses hsv-range's command line in three steps. First, read_options walks the arguments, calling
 * take() for each option and pushing each plain argument into the list picked by the last --fit,
 * --train or --test. Then check_together() checks the options against one another and chooses the
 * task. Finally, read_values() parses the units, tolerance, range, picks and PICTURE:MASK pairs
 * into RangeOptions. Walk carries the state between these steps. For each --fit, GroupArgs records
 * where --not and --class fell among its plain arguments, so that each pick can later go to its
 * class or to the background. With --help or --version, only the first step runs.
 */
#include "range/options.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "colour/classes.h"
#include "colour/printable.h"
#include "options/options.h"
#include "options/reader.h"

const char range_usage[] =
    "Usage: hsv-range RANGE PICTURE [--mask-out MASK.png]\n"
    "       hsv-range --opencv RANGE\n"
    "       hsv-range --fit PICTURE X,Y[,R] ... [--not X,Y[,R] ...] [--fit ...] [--tolerance H,S,V]\n"
    "       hsv-range --train PICTURE:MASK ... [--test PICTURE:MASK ...] [--per-picture] [--json]\n"
    "       hsv-range --train PICTURE:LABELS ... --classes NAME,NAME,... [--test ...] [--save-classes FILE]\n"
    "       hsv-range --fit PICTURE --class NAME X,Y[,R] ... [--class NAME ...] [--not ...] [--save-classes FILE]\n"
    "       hsv-range --classes-file FILE PICTURE [--labels-out LABELS.png]\n"
    "Each takes --units UNITS: degrees (the default), opencv or opencv-full.\n"
    "Checks a colour threshold without a display.\n"
    "\n"
    "  RANGE PICTURE       print 'N of M pixels inside (P%)': the PNG or JPEG's pixels\n"
    "                      whose colour lies in RANGE, of those not fully transparent\n"
    "  --mask-out FILE     also write the binary mask: a grey PNG of the picture's size,\n"
    "                      255 inside the range, 0 outside (what cv2.inRange returns)\n"
    "  --opencv RANGE      print the bounds of cv2.inRange on a picture converted with\n"
    "                      cv2.COLOR_BGR2HSV: one line 'H1 S1 V1 H2 S2 V2' per call\n"
    "                      (two where the hue band wraps through 0); in the opencv\n"
    "                      units the bounds are the range as written, exact\n"
    "  --fit PICTURE X,Y[,R] ...\n"
    "                      print the smallest range holding the colours of the pixels\n"
    "                      within distance R (default 0: the pixel itself) of each X,Y,\n"
    "                      widened by the tolerance, then its share of the picture\n"
    "  --not X,Y[,R] ...   the picks after it are background: print instead the range\n"
    "                      that best separates the object's picked pixels from them\n"
    "                      (highest F1), then 'precision P% recall R%' for the picked\n"
    "                      pixels, then its share of the picture\n"
    "  --fit ... --fit ... each --fit starts another picture and its picks; the range\n"
    "                      is fitted to every picture's picks together, and figures\n"
    "                      and share count all the pictures as one\n"
    "  --train PICTURE:MASK ...\n"
    "                      print the range that best separates the object's labelled\n"
    "                      pixels from the background's over every picture, then\n"
    "                      'train: precision P% recall R%'; MASK is the picture's size,\n"
    "                      black the background, any other level the object, fully\n"
    "                      transparent not labelled (split at the last colon)\n"
    "  --test PICTURE:MASK ...\n"
    "                      held-out pictures: also 'test: precision P% recall R%'\n"
    "  --per-picture       also 'PICTURE: precision P% recall R%' for each picture\n"
    "                      (reads the training pictures twice)\n"
    "  --json              print one JSON object with the range, its OpenCV bounds and\n"
    "                      every figure instead\n"
    "  --classes NAME,NAME,...\n"
    "                      with --train: LABELS holds class indices (a palette or grey\n"
    "                      PNG: 0 the background, k the k-th name, 255 or fully\n"
    "                      transparent not labelled); print 'NAME RANGE' for each class,\n"
    "                      the range that best separates its pixels from every other\n"
    "                      labelled pixel, then 'NAME train: precision P% recall R%' (and\n"
    "                      'test:'), then 'overlap: N pixels in more than one class's\n"
    "                      range' (--json: with a confusion table)\n"
    "  --class NAME X,Y[,R] ...\n"
    "                      in a --fit, the picks of class NAME: each class's picks are\n"
    "                      its object and every other class's background; prints\n"
    "                      'NAME RANGE', 'NAME picks: precision P% recall R%' and\n"
    "                      'NAME: N of M pixels inside (P%)' for each class, then the\n"
    "                      overlap on the pictures\n"
    "  --save-classes FILE write the classes file: 'units UNITS', then 'NAME RANGE' a line\n"
    "  --classes-file FILE PICTURE\n"
    "                      print 'NAME: N of M pixels inside (P%)' for each class of the\n"
    "                      file, then the overlap line\n"
    "  --labels-out FILE   also write the label map: an 8-bit palette PNG of the\n"
    "                      picture's size, each pixel the index of the first class in\n"
    "                      the file whose range holds its colour (0 none), each index's\n"
    "                      colour the middle of its class's range\n"
    "  --tolerance H,S,V   widen the fitted range by H degrees and S and V percent,\n"
    "                      or whole steps in the opencv units (default 5,5,5; 3,13,13\n"
    "                      in opencv; 4,13,13 in opencv-full; 0,0,0 the smallest range);\n"
    "                      with --not or --train the range stays within it\n"
    "  --units UNITS       the units of ranges read and printed: degrees, opencv\n"
    "                      (H 0-179, S and V 0-255: the numbers of cv2.cvtColor with\n"
    "                      COLOR_BGR2HSV on an 8-bit picture, a colour inside exactly\n"
    "                      when cv2.inRange keeps it) or opencv-full (H 0-255, as\n"
    "                      COLOR_BGR2HSV_FULL)\n"
    "  -h, --help          this text\n"
    "  --version           name and version\n"
    "\n"
    "RANGE is H1-H2,S1-S2,V1-V2: hue in degrees 0-360, which may wrap as 340-20, and\n"
    "saturation and value in percent 0-100, ends included; in the opencv units whole\n"
    "numbers, a band through red as 170-8. PICTURE '-' is standard input.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad command line or picture.\n";

// A whole number 0..INT_MAX.
static bool whole(const std::string& t, int* out)
{
    // At most nine digits keep the value below 1,000,000,000, under INT_MAX, so strtol cannot
    // overflow. Signs, spaces and empty text are refused. For example, "0012" gives 12.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = int(strtol(t.c_str(), nullptr, 10));
    return true;
}

// Spaces are dropped anywhere and commas split the text into at most three parts, so a third comma
// fails. "10, 20" gives x 10, y 20, r 0, and "10,20,3" gives r 3. "10" fails because it has no
// comma, and "10,20," fails because its third part is empty.
static bool parse_pick(const std::string& text, Pick* p)
{
    std::string parts[3];
    int n = 0;
    for (char ch : text) {
        if (ch == ' ') continue;
        if (ch == ',') {
            if (++n == 3) return false;
        } else {
            parts[n] += ch;
        }
    }
    // The radius is 0 unless a third part is given.
    p->r = 0;
    return n >= 1 && whole(parts[0], &p->x) && whole(parts[1], &p->y) && (n == 1 || whole(parts[2], &p->r));
}

// Splits PICTURE:MASK at the last colon.
static bool parse_labelled(const std::string& text, Labelled* l)
{
    // Splitting at the last colon lets the picture's name hold colons, but not the mask's. A colon
    // first or last, which leaves either side empty, is refused.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    l->picture = text.substr(0, colon);
    l->mask = text.substr(colon + 1);
    return true;
}

namespace {

// The plain arguments of one --fit: its picture and picks, and where --not
// came among them.
struct GroupArgs {
    std::vector<std::string> plain;
    size_t not_at = 0;  // with --not, the number of plain arguments before it, plus one
    // Set by a second --not in the same group. The first --not's position is kept.
    bool not_twice = false;
    // Each --class: the number of plain arguments before it, and its name.
    std::vector<std::pair<size_t, std::string>> classes;
    // Set when a --class comes after the group's --not.
    bool class_after_not = false;
};

// What the options gather, for the checks across them once all are read.
struct Walk {
    std::vector<std::string> plain;  // the arguments that are not options, before any --fit or --train
    std::vector<GroupArgs> groups;   // one a --fit
    std::vector<std::string> train, test;
    bool opencv = false, tolerance = false, stray_not = false, train_given = false, test_given = false;
    bool stray_class = false, classes_given = false;
    // Plain arguments go to plain until a --fit, --train or --test points this at its own list.
    std::vector<std::string>* into = &plain;  // where plain arguments go
    std::string tolerance_text;
    RangeArg range;
};

}  // namespace

// A --not before any --fit is only marked here and reported later. In --fit p.png 1,2 --not 3,4,
// two plain arguments come before --not, so not_at is 3.
static void take_not(Walk* walk)
{
    if (walk->groups.empty()) {
        walk->stray_not = true;
        return;
    }
    GroupArgs& group = walk->groups.back();
    group.not_twice = group.not_twice || group.not_at;
    if (!group.not_at) group.not_at = group.plain.size() + 1;
}

// Takes one option into o, or into what is checked across them once all are
// read.
static void take(Walk* walk, const Option& given, const OptionValue& v, RangeOptions* o)
{
    // Each option only records what it sets. Values and conflicts are judged once all the options
    // are read, so only the position of plain arguments depends on the order of options.
    if (given.is(option::help)) o->help = true;
    if (given.is(option::version)) o->version = true;
    if (given.is(option::opencv)) walk->opencv = true;
    if (given.is(option::background)) take_not(walk);
    if (given.is(option::per_picture)) o->per_picture = true;
    if (given.is(option::json)) o->json = true;
    if (given.is(option::mask_out)) o->mask_out = v.text;
    if (given.is(option::fit)) {
        // Each --fit opens a new group and takes the plain arguments that follow as its picture
        // and picks.
        walk->groups.emplace_back();
        walk->into = &walk->groups.back().plain;
    }
    if (given.is(option::train)) {
        walk->train_given = true;
        walk->into = &walk->train;
    }
    if (given.is(option::test)) {
        walk->test_given = true;
        walk->into = &walk->test;
    }
    if (given.is(option::classes)) {
        walk->classes_given = true;
        std::string unused;
        parse_class_names(v.text, &o->class_names, &unused);  // checked as the option was read
    }
    if (given.is(option::colour_class)) {
        if (walk->groups.empty()) {
            walk->stray_class = true;
        } else {
            GroupArgs& group = walk->groups.back();
            // This records whether this --class came after the group's --not.
            group.class_after_not = group.class_after_not || group.not_at;
            // Records how many plain arguments came before it. In --fit p.png --class red 1,1,
            // that is 1, the picture.
            group.classes.emplace_back(group.plain.size(), v.text);
        }
    }
    if (given.is(option::save_classes)) o->save_classes = v.text;
    if (given.is(option::classes_file)) o->classes_file = v.text;
    if (given.is(option::labels_out)) o->labels_out = v.text;
    if (given.is(option::tolerance)) {
        walk->tolerance = true;
        walk->tolerance_text = v.text;
    }
    if (given.is(option::units)) {
        walk->range.units = v.text;
        walk->range.units_given = true;
    }
}

// The options and plain arguments checked against one another, and the task
// they ask for.
static bool check_together(const Walk& walk, RangeOptions* o, std::string* error)
{
    bool fit = !walk.groups.empty();
    // The order of these checks decides which message is given when several options conflict.
    if (walk.stray_not) {
        *error = fit ? "give --not after a --fit's picks" : "--not goes with --fit";
        return false;
    }
    if (walk.stray_class) {
        *error = "--class goes with --fit: give it after a --fit's picture";
        return false;
    }
    if (walk.classes_given && !walk.train_given) {
        *error = "--classes goes with --train";
        return false;
    }
    if (!o->classes_file.empty() && (walk.opencv || fit || walk.train_given)) {
        *error = std::string("--classes-file and ") + (walk.opencv ? "--opencv" : fit ? "--fit" : "--train") +
                 " together";
        return false;
    }
    if (!o->labels_out.empty() && o->classes_file.empty()) {
        *error = "--labels-out goes with --classes-file";
        return false;
    }
    bool fit_classes = std::any_of(walk.groups.begin(), walk.groups.end(),
                                   [](const GroupArgs& g) { return !g.classes.empty(); });
    // --save-classes needs classes learnt by --train --classes or by a --fit with --class.
    if (!o->save_classes.empty() && !(walk.train_given && walk.classes_given) && !fit_classes) {
        *error = "--save-classes goes with --train --classes or --fit --class";
        return false;
    }
    if (walk.opencv && (fit || walk.train_given)) {
        *error = fit ? "--opencv and --fit together" : "--opencv and --train together";
        return false;
    }
    if (fit && walk.train_given) {
        *error = "--fit and --train together";
        return false;
    }
    if (walk.test_given && !walk.train_given) {
        *error = "--test goes with --train";
        return false;
    }
    if ((o->per_picture || o->json) && !walk.train_given) {
        *error = std::string(o->per_picture ? "--per-picture" : "--json") + " goes with --train";
        return false;
    }
    // The task is chosen in this order: the classes file, then --opencv, then --fit or --train,
    // and otherwise a range and a picture, which needs exactly two plain arguments.
    if (!o->classes_file.empty()) {
        o->task = RangeOptions::kClasses;
        if (walk.plain.size() != 1) {
            *error = walk.plain.empty() ? "--classes-file needs a picture"
                                        : "unexpected argument '" + printable(walk.plain[1]) + "'";
            return false;
        }
    } else if (walk.opencv) {
        o->task = RangeOptions::kOpenCv;
        if (walk.plain.size() != 1) {
            *error = walk.plain.empty() ? "--opencv needs a range" : "--opencv takes one range, no picture";
            return false;
        }
    } else if (fit || walk.train_given) {
        // Nothing may come before the first --fit or --train, since those arguments would belong
        // to no group or set.
        o->task = fit ? RangeOptions::kFit : RangeOptions::kTrain;
        if (!walk.plain.empty()) {
            *error = "unexpected argument '" + printable(walk.plain[0]) + "' before " + (fit ? "--fit" : "--train");
            return false;
        }
    } else if (walk.plain.size() != 2) {
        *error = walk.plain.empty() ? "give a range and a picture, --opencv RANGE, --fit PICTURE X,Y or --train PICTURE:MASK"
                 : walk.plain.size() == 1 ? "give a picture after the range"
                                     : "unexpected argument '" + printable(walk.plain[2]) + "'";
        return false;
    }
    for (const GroupArgs& g : walk.groups) {
        // A not_at of 1 means --not came straight after --fit, before the picture.
        if (g.not_at == 1) {
            *error = "give the picture before --not";
            return false;
        }
        if (g.plain.size() < 2) {
            *error = g.plain.empty() ? "--fit needs a picture and at least one X,Y" : "--fit needs at least one X,Y";
            return false;
        }
        if (g.not_twice) {
            *error = "--not given twice";
            return false;
        }
        // --not was the group's last argument. With plain ["p.png", "1,2"], not_at is 3, which is
        // more than 2.
        if (g.not_at && g.not_at > g.plain.size()) {
            *error = "--not needs at least one X,Y";
            return false;
        }
        // The rules on --class are checked only when some group uses --class, and then they hold
        // for every group.
        if (!fit_classes) continue;
        if (g.class_after_not) {
            *error = "give --not after the classes' picks";
            return false;
        }
        // The first argument that belongs to a class or to --not must be the one right after the
        // picture, so that no pick is left without a class. In --fit p.png 1,2 --class a 3,4,
        // first is 2 and '1,2' is refused. A group with no --class and no --not gives first = its
        // size, so it is refused too.
        size_t first = g.classes.empty() ? (g.not_at ? g.not_at - 1 : g.plain.size()) : g.classes[0].first;
        if (first > 1) {
            *error = "'" + printable(g.plain[1]) + "': with --class, give --class NAME before its picks";
            return false;
        }
        for (size_t k = 0; k < g.classes.size(); k++) {
            // Class k's picks run up to the next --class, else up to --not, else to the end. Two
            // --class options in a row give the same start and end, so the first one has no pick.
            size_t end = k + 1 < g.classes.size() ? g.classes[k + 1].first : g.not_at ? g.not_at - 1 : g.plain.size();
            if (end <= g.classes[k].first) {
                *error = "--class " + printable(g.classes[k].second) + " needs at least one X,Y";
                return false;
            }
        }
    }
    // A picture may show only background, but some picture has to show the object.
    if (fit && std::all_of(walk.groups.begin(), walk.groups.end(),
                           [](const GroupArgs& g) { return g.not_at == 2 && g.classes.empty(); })) {
        *error = "background picks need an object pick: give X,Y before --not";
        return false;
    }
    if (walk.train_given && walk.train.empty()) {
        *error = "--train needs at least one PICTURE:MASK";
        return false;
    }
    if (walk.test_given && walk.test.empty()) {
        *error = "--test needs at least one PICTURE:MASK";
        return false;
    }
    if (walk.tolerance && !fit && !walk.train_given) {
        *error = "--tolerance goes with --fit or --train";
        return false;
    }
    if (!o->mask_out.empty() && o->task != RangeOptions::kShare) {
        *error = "--mask-out goes with RANGE PICTURE";
        return false;
    }
    return true;
}

// The units, the tolerance, the range and the plain arguments read for the
// task.
static bool read_values(Walk* walk, RangeOptions* o, std::string* error)
{
    // The units come first, because the default tolerance and every range read depend on them.
    if (!read_units(walk->range, &o->units, error)) return false;
    o->tolerance = default_tolerance(o->units);
    // A given tolerance replaces the default, and its error is prefixed with the option's name.
    if (walk->tolerance && !parse_tolerance(walk->tolerance_text, o->units, &o->tolerance, error)) {
        *error = "--tolerance: " + *error;
        return false;
    }
    if (o->task == RangeOptions::kOpenCv || o->task == RangeOptions::kShare) {
        // For --opencv and for a share, the range is the first plain argument.
        walk->range.text = walk->plain[0];
        if (!read_range(walk->range, "", &o->range, error)) return false;
    }
    if (o->task == RangeOptions::kOpenCv) return true;
    if (o->task == RangeOptions::kClasses) {
        o->picture = walk->plain[0];
        if (o->picture.empty()) {
            *error = "the picture's file name is empty";
            return false;
        }
        // This keeps the label map from being written over the picture or the classes file it was
        // made from.
        if (o->labels_out == o->picture || o->labels_out == o->classes_file) {
            *error = std::string("--labels-out names the ") + (o->labels_out == o->picture ? "picture" : "classes file");
            return false;
        }
        return true;
    }

    if (o->task == RangeOptions::kShare) {
        o->picture = walk->plain[1];
        if (o->picture.empty()) {
            *error = "the picture's file name is empty";
            return false;
        }
        return check_range_files({o->mask_out, ""}, o->picture, true, "", error);
    }
    for (const GroupArgs& g : walk->groups) {
        PickGroup group;
        group.picture = g.plain[0];
        if (group.picture.empty()) {
            *error = "the picture's file name is empty";
            return false;
        }
        // Each pick goes to the --class or --not it follows.
        std::vector<int> class_at(g.plain.size(), -1);
        // A --class name not seen before is appended; a repeated name reuses its index. Each
        // --class marks every plain argument from its position to the end, and later ones
        // overwrite from theirs, so each pick ends with the last --class before it. With red at 1,
        // blue at 3 and five arguments, class_at is [-1, red, red, blue, blue].
        for (size_t k = 0; k < g.classes.size(); k++) {
            auto named = std::find(o->class_names.begin(), o->class_names.end(), g.classes[k].second);
            if (named == o->class_names.end()) named = o->class_names.insert(named, g.classes[k].second);
            // The count is checked as each new name is added.
            if (o->class_names.size() > size_t(kMaxClasses)) {
                *error = "more than 254 classes";
                return false;
            }
            for (size_t i = g.classes[k].first; i < g.plain.size(); i++) class_at[i] = int(named - o->class_names.begin());
        }
        // Argument 0 is the picture, so the picks start at 1.
        for (size_t i = 1; i < g.plain.size(); i++) {
            Pick p;
            if (!parse_pick(g.plain[i], &p)) {
                *error = "'" + printable(g.plain[i]) + "' is not a pick: give X,Y or X,Y,R in whole pixels";
                return false;
            }
            // Picks at or after --not's position are background. With not_at 3, that is from
            // argument 2 on.
            if (g.not_at && i >= g.not_at - 1) {
                group.background.push_back(p);
            } else if (class_at[i] >= 0) {
                // The group's class lists grow only as far as the highest class it picks.
                if (group.classes.size() <= size_t(class_at[i])) group.classes.resize(size_t(class_at[i]) + 1);
                group.classes[size_t(class_at[i])].push_back(p);
            } else {
                group.picks.push_back(p);
            }
        }
        o->groups.push_back(group);
    }
    // Every group gets one list per class, empty for classes it does not pick, so index k names
    // the same class in every group.
    for (PickGroup& group : o->groups) group.classes.resize(o->class_names.size());
    // The training and test pairs are parsed the same way.
    for (auto [from, to] : {std::make_pair(&walk->train, &o->train), std::make_pair(&walk->test, &o->test)})
        for (const std::string& t : *from) {
            Labelled l;
            if (!parse_labelled(t, &l)) {
                *error = "'" + printable(t) + "' is not PICTURE:MASK";
                return false;
            }
            // "-" is refused as either the picture or the labels of a pair.
            if (l.picture == "-" || l.mask == "-") {
                *error = "'" + printable(t) + "': a set is read from files, not standard input";
                return false;
            }
            to->push_back(l);
        }
    // The classes file is written last, over nothing that was read.
    for (const PickGroup& g : o->groups)
        if (o->save_classes == g.picture) {
            *error = "--save-classes names a picture";
            return false;
        }
    // The same holds for the training and test pictures and their labels files.
    for (const std::vector<Labelled>* set : {&o->train, &o->test})
        for (const Labelled& l : *set)
            if (o->save_classes == l.picture || o->save_classes == l.mask) {
                *error = std::string("--save-classes names a ") + (o->save_classes == l.picture ? "picture" : "labels file");
                return false;
            }
    return true;
}

bool parse_range_options(const std::vector<std::string>& args, RangeOptions* o, std::string* error)
{
    Walk walk;
    // Both handlers always succeed, so errors come from read_options itself or from the later
    // checks.
    OptionHandlers handlers{[&](const Option& given, const OptionValue& v, std::string*) {
                                take(&walk, given, v, o);
                                return true;
                            },
                            [&](const std::string& arg, std::string*) {
                                walk.into->push_back(arg);
                                return true;
                            }};
    if (!read_options(args, range_options, handlers, error)) return false;
    // --help and --version skip every check between options, so they work alongside any arguments
    // that read_options accepts.
    if (o->help || o->version) return true;
    return check_together(walk, o, error) && read_values(&walk, o, error);
}
