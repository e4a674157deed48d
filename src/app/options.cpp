#include "app/options.h"

#include <cstring>

#include "view/state.h"
#include "colour/colour_text.h"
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

// A file to write: not empty, and not standard output.
static bool file_name(const char* option, const char* value, std::string* out, std::string* error)
{
    if (value[0] == '\0' || strcmp(value, "-") == 0) {
        *error = std::string(option) + ": give a file name";
        return false;
    }
    *out = value;
    return true;
}

bool take_options(int* argc, char** argv, ViewerOptions* o, std::string* error)
{
    int out = 1;
    for (int i = 1; i < *argc; i++) {
        bool missing = false;
        const char* a = argv[i];
        if (const char* mark = value_of("--mark", &i, *argc, argv, &missing)) {
            if (!add_mark(mark, error)) {
                *error = "--mark: " + *error;
                return false;
            }
        } else if (const char* range = value_of("--range", &i, *argc, argv, &missing)) {
            if (!parse_range(range, &o->range, error)) {
                *error = "--range: " + *error;
                return false;
            }
            o->has_range = true;
        } else if (const char* mask = value_of("--mask-out", &i, *argc, argv, &missing)) {
            if (!file_name("--mask-out", mask, &o->mask_out, error)) return false;
        } else if (const char* preview = value_of("--preview-out", &i, *argc, argv, &missing)) {
            if (!file_name("--preview-out", preview, &o->preview_out, error)) return false;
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
    // Without a picture a range only shows its shape.
    for (const std::string* path : {&o->mask_out, &o->preview_out}) {
        std::string name = path == &o->mask_out ? "--mask-out" : "--preview-out";
        if (!path->empty() && (o->image.empty() || !o->has_range)) {
            *error = name + " needs an image and --range";
            return false;
        }
        if (!path->empty() && *path == o->image) {
            *error = name + " names the picture";
            return false;
        }
    }
    if (!o->mask_out.empty() && o->mask_out == o->preview_out) {
        *error = "--mask-out and --preview-out name the same file";
        return false;
    }
    return true;
}
