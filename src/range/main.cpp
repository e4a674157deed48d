// hsv-range: a colour threshold checked without a display. The share of a
// picture's pixels in a range (and its binary mask), the range as OpenCV's
// inRange bounds, and a range fitted to pixels picked on a picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "colour/printable.h"
#include "colour/fit.h"
#include "colour/opencv.h"
#include "colour/picks.h"
#include "colour/learn.h"
#include "image/colour_tally.h"
#include "image/range_count.h"
#include "image/image_file.h"
#include "image/range_out.h"
#include "range/options.h"
#include "range/classes.h"
#include "range/train.h"

namespace {

// Writes the message to standard error through printable(), with the program's prefix, and returns
// status so callers can return it directly. done() passes 0 to print notes.
int fail(int status, const std::string& message)
{
    fprintf(stderr, "hsv-range: %s\n", printable(message).c_str());
    return status;
}

// Everything printed goes out at the end, so that a failure prints nothing.
int print(const std::string& text)
{
    fputs(text.c_str(), stdout);
    // A failed write to standard output, for example to a full disk, becomes exit status 1, like a
    // file that could not be written.
    if (fflush(stdout) != 0 || ferror(stdout)) return fail(1, "cannot write to standard output");
    return 0;
}

std::string share(const ColourTally& tally, const HsvRange& r)
{
    // The pixels inside the range are counted from the tally, not from the picture again. An empty
    // tally prints 0.0%, and 25 of 200 prints 12.5%.
    uint64_t in = RangeCount(tally).pixels_in(r, nullptr), all = tally.pixels();
    char line[100];
    snprintf(line, sizeof line, "%llu of %llu pixels inside (%.1f%%)\n", (unsigned long long)in,
             (unsigned long long)all, all ? 100.0 * double(in) / double(all) : 0.0);
    return line;
}

int opencv(const RangeOptions& o)
{
    Bounds8 box[2];
    // One output line per box that opencv_bounds fills.
    int n = opencv_bounds(o.range, box);
    std::string out;
    for (int i = 0; i < n; i++) {
        char line[80];
        snprintf(line, sizeof line, "%d %d %d %d %d %d\n", box[i].lo[0], box[i].lo[1], box[i].lo[2], box[i].hi[0],
                 box[i].hi[1], box[i].hi[2]);
        out += line;
    }
    return print(out);
}

int share_of_picture(const RangeOptions& o)
{
    ColourTally tally;
    tally.clear();
    std::unique_ptr<RangeOut> out;
    // The mask writer exists only with --mask-out. Each row then goes both to the tally and to the
    // mask.
    if (!o.mask_out.empty()) out.reset(new RangeOut(o.range, o.mask_out, ""));
    ImageInfo info;
    std::string error;
    bool ok = read_image(
        o.picture,
        [&](const uint8_t* rgba, int width) {
            tally.add_row(rgba, width);
            if (out) out->row(rgba, width, info.height);
        },
        &info, &error);
    if (!ok) return fail(2, error);  // the mask's temporary file goes with 'out'
    // The mask is finished before anything is printed, so a failed write leaves standard output
    // empty.
    if (out && !out->finish(&error)) return fail(1, error);
    // The tally is finished only after the last row, and before share() counts it.
    tally.finish();
    return print(share(tally, o.range));
}

// Every group's picture read in turn, its picks counted into one table and
// its pixels into one tally: the pictures as if they stood side by side.
int fit(const RangeOptions& o)
{
    ColourTally tally;
    tally.clear();
    PickTable picked;
    clear_picks(&picked);
    std::vector<uint8_t> kinds;
    bool background = false;
    for (const PickGroup& g : o.groups) {
        // The row index restarts for each picture, because each group's picks are in that
        // picture's coordinates.
        int y = 0;
        ImageInfo info;
        std::string error;
        bool ok = read_image(
            g.picture,
            [&](const uint8_t* rgba, int width) {
                tally.add_row(rgba, width);
                // Each row's kinds start at 0, not picked, before the object's and the
                // background's picks are marked on it.
                kinds.assign(width, 0);
                mark_row(g.picks, y, width, kPickObject, kinds.data());
                mark_row(g.background, y, width, kPickBackground, kinds.data());
                pick_row(&picked, rgba, kinds.data(), width);
                y++;
            },
            &info, &error);
        if (!ok) return fail(2, error);
        // Picks can be checked only after reading, once the size is known. The picture's name is
        // prefixed only when there are several pictures.
        for (const std::vector<Pick>* kind : {&g.picks, &g.background})
            for (const Pick& p : *kind)
                if (p.x >= info.width || p.y >= info.height)
                    return fail(2, (o.groups.size() > 1 ? g.picture + ": " : std::string()) + "pick " +
                                       std::to_string(p.x) + "," + std::to_string(p.y) +
                                       " is outside the picture (" + std::to_string(info.width) + " x " +
                                       std::to_string(info.height) + ")");
        // Set once any group has --not picks. It decides which output follows.
        background = background || !g.background.empty();
    }
    std::string error;
    // The picks are refused before fitting when their pixels cannot be told apart or hold no
    // colour.
    switch (pick_refusal(picked)) {
    case kAllBoth:
        return fail(2, "the object's and the background's picks are the same pixels");
    case kNoObject:
        return fail(2, "the picked pixels are all fully transparent: no colour to fit");
    case kPicksFit:
        break;
    }
    std::vector<PickedColour> colours = picked_colours(picked);
    tally.finish();

    Learnt s = learn_range(colours.data(), colours.size(), o.tolerance, o.units);
    // Without background picks, only the range and its share are printed. With them, the figures
    // come in between and the notes go to standard error.
    if (!background) return print(s.text + "\n" + share(tally, s.range));
    if (!s.separates)
        fprintf(stderr, "hsv-range: no range tells these picks apart better than the one fitted to the object's colours\n");
    if (!s.exact) fprintf(stderr, "hsv-range: %s\n", search_note(s).c_str());
    return print(s.text + "\n" + figures_text(s.figures) + "\n" + share(tally, s.range));
}

// A task's text out, its notes to standard error, or its failure.
int done(const Training& t)
{
    // A failed task prints only its error. Otherwise each newline-ended line of notes goes to
    // standard error with the prefix, and then the text is printed.
    if (t.status != 0) return fail(t.status, t.error);
    for (size_t at = 0, end; (end = t.notes.find('\n', at)) != std::string::npos; at = end + 1)
        fail(0, t.notes.substr(at, end - at));
    return print(t.out);
}

}  // namespace

int main(int argc, char** argv)
{
    RangeOptions o;
    std::string error;
    // The arguments after the program's name.
    if (!parse_range_options(std::vector<std::string>(argv + 1, argv + argc), &o, &error)) {
        fprintf(stderr, "hsv-range: %s (see hsv-range --help)\n", error.c_str());
        return 2;
    }
    // Help and version come before any task, since parsing skips its checks for them.
    if (o.help) return print(range_usage);
    if (o.version) return print(std::string("hsv-range ") + HSV_VERSION + "\n");
    // Class names come from --classes with --train or from --class in a fit, and they choose the
    // multi-class variant.
    bool classes = !o.class_names.empty();
    switch (o.task) {
    case RangeOptions::kOpenCv:
        return opencv(o);
    case RangeOptions::kFit:
        return classes ? done(fit_classes(o)) : fit(o);
    case RangeOptions::kTrain:
        return done(classes ? train_classes(o) : train_range(o));
    case RangeOptions::kClasses:
        return done(apply_classes(o));
    // A range and a picture: the share of the picture's pixels.
    default:
        return share_of_picture(o);
    }
}
