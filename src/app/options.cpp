/*
 * Reads the viewer's command line through read_options with two handlers: take for options and
 * take_image for the bare picture argument. Range text and units are only stored while reading and
 * parsed once all arguments are in, so --units may come before or after --range.
 */
#include "app/options.h"

#include <vector>

#include "view/state.h"
#include "colour/printable.h"
#include "options/options.h"
#include "options/reader.h"
#include "scene/marks.h"

// Takes one of the viewer's options into o, or into the range read once all
// are read.
static bool take(const Option& given, const OptionValue& v, ViewerOptions* o, RangeArg* range, std::string* error)
{
    // A mark returns at once, passing add_mark's error through.
    if (given.is(option::mark)) return add_mark(v.text, error);
    if (given.is(option::mask_out)) o->mask_out = v.text;
    if (given.is(option::preview_out)) o->preview_out = v.text;
    if (given.is(option::classes_file)) o->classes_file = v.text;
    if (given.is(option::range)) {
        range->text = v.text;
        range->given = o->has_range = true;
    }
    if (given.is(option::units)) {
        range->units = v.text;
        range->units_given = true;
    }
    if (given.is(option::outline)) {
        outline = 1;  // and E is bound, to come back to it after W or S
        outline_asked = 1;
    }
    return true;
}

// A second picture fails, naming both.
static bool take_image(const std::string& arg, ViewerOptions* o, std::string* error)
{
    if (!o->image.empty()) {
        *error = "one image at a time: '" + printable(o->image) + "' and '" + printable(arg) + "'";
        return false;
    }
    o->image = arg;
    return true;
}

bool take_options(int* argc, char** argv, ViewerOptions* o, std::string* error)
{
    RangeArg range;
    OptionHandlers handlers{
        [&](const Option& given, const OptionValue& v, std::string* e) { return take(given, v, o, &range, e); },
        [&](const std::string& arg, std::string* e) { return take_image(arg, o, e); }};
    std::vector<size_t> left;
    if (!read_options(std::vector<std::string>(argv + 1, argv + *argc), viewer_options, handlers, error, &left))
        return false;
    // left indexes the vector that skips argv[0], hence i + 1; argv stays null-terminated for the
    // toolkit.
    int out = 1;
    for (size_t i : left) argv[out++] = argv[i + 1];
    argv[out] = nullptr;
    *argc = out;
    // Units alone, with no range to apply to, are an error.
    if (range.units_given && !range.given) {
        *error = "--units goes with --range";
        return false;
    }
    if (range.given && !read_range(range, "--range", &o->range, error)) return false;
    // Without a picture a range only shows its shape.
    return check_range_files({o->mask_out, o->preview_out}, o->image, o->has_range, "", error);
}
