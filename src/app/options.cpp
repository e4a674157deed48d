#include "app/options.h"

#include <cstring>

#include "view/state.h"
#include "colour/printable.h"
#include "options/options.h"
#include "scene/marks.h"

// The toolkit's options that take a value; the value is not an image.
static bool toolkit_takes_value(const char* a)
{
    return strcmp(a, "-display") == 0 || strcmp(a, "-geometry") == 0;
}

// "--name value" or "--name=value": the value, or null if a is not --name.
static const char* value_of(const char* name, int* i, int argc, char** argv, bool* missing)
{
    const char* a = argv[*i];
    size_t n = strlen(name);
    if (strncmp(a, name, n) != 0) return nullptr;
    if (a[n] == '=') return a + n + 1;
    if (a[n] != '\0') return nullptr;
    if (*i + 1 == argc) {
        *missing = true;
        return nullptr;
    }
    return argv[++*i];
}

bool take_options(int* argc, char** argv, ViewerOptions* o, std::string* error)
{
    int out = 1;
    RangeArg range;
    for (int i = 1; i < *argc; i++) {
        bool missing = false;
        const char* a = argv[i];
        if (const char* mark = value_of("--mark", &i, *argc, argv, &missing)) {
            if (!add_mark(mark, error)) {
                *error = "--mark: " + *error;
                return false;
            }
        } else if (const char* text = value_of("--range", &i, *argc, argv, &missing)) {
            range.text = text;
            range.given = o->has_range = true;
        } else if (const char* units = value_of("--units", &i, *argc, argv, &missing)) {
            range.units = units;
            range.units_given = true;
        } else if (const char* mask = value_of("--mask-out", &i, *argc, argv, &missing)) {
            if (!out_file("--mask-out", mask, error)) return false;
            o->mask_out = mask;
        } else if (const char* preview = value_of("--preview-out", &i, *argc, argv, &missing)) {
            if (!out_file("--preview-out", preview, error)) return false;
            o->preview_out = preview;
        } else if (strcmp(a, "--outline") == 0) {
            outline = 1;  // and E is bound, to come back to it after W or S
            outline_asked = 1;
        } else if (missing) {
            *error = std::string(a) + " needs a value";
            return false;
        } else if (a[0] != '-' || strcmp(a, "-") == 0) {
            if (!o->image.empty()) {
                *error = "one image at a time: '" + printable(o->image) + "' and '" + printable(a) + "'";
                return false;
            }
            o->image = a;
        } else {
            argv[out++] = argv[i];
            if (toolkit_takes_value(a) && i + 1 < *argc) argv[out++] = argv[++i];
        }
    }
    argv[out] = nullptr;
    *argc = out;
    if (range.units_given && !range.given) {
        *error = "--units goes with --range";
        return false;
    }
    if (range.given && !read_range(range, "--range", &o->range, error)) return false;
    // Without a picture a range only shows its shape.
    return check_range_files({o->mask_out, o->preview_out}, o->image, o->has_range, "", error);
}
