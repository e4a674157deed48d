/*
 * Splits "--name=value" arguments and checks the option values the programs share: a range read in
 * its units, an output file's name, and the mask and preview files written beside a tested
 * picture. Each check returns false with a one-line message headed by the option's name;
 * read_range reads the units first, so --range and --units may come in either order.
 */
#include "options/options.h"


Arg split_arg(const std::string& arg)
{
    size_t eq = arg.find('=');
    // Only a "--" argument splits, at its first '=': "--tilt=30" gives "--tilt" and "30",
    // "--range=a=b" keeps "a=b"; "-o=x" stays whole with has_value false.
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) return {arg.substr(0, eq), arg.substr(eq + 1), true};
    return {arg, "", false};
}

bool read_units(const RangeArg& a, Units* u, std::string* error)
{
    if (!parse_units(a.units, u, error)) {
        *error = "--units: " + *error;
        return false;
    }
    return true;
}

bool read_range(const RangeArg& a, const std::string& option, HsvRange* r, std::string* error)
{
    Units u;
    if (!read_units(a, &u, error)) return false;
    if (!parse_range(a.text, u, r, error)) {
        if (!option.empty()) *error = option + ": " + *error;
        return false;
    }
    return true;
}

bool out_file(const std::string& option, const std::string& value, std::string* error)
{
    if (value.empty() || value == "-") {
        *error = option + ": give a file name";
        return false;
    }
    return true;
}

bool check_range_files(const RangeFiles& f, const std::string& picture, bool has_range, const std::string& output,
                       std::string* error)
{
    for (const std::string* path : {&f.mask_out, &f.preview_out}) {
        // The message name is picked by which member the pointer addresses.
        std::string name = path == &f.mask_out ? "--mask-out" : "--preview-out";
        if (path->empty()) continue;
        if (!out_file(name, *path, error)) return false;
        // A file given for an untested picture is refused, not ignored.
        if (picture.empty() || !has_range) {
            *error = name + " needs a picture and --range";
            return false;
        }
        if (*path == picture) {
            *error = name + " names the picture";
            return false;
        }
        if (*path == output) {
            *error = name + " and -o name the same file";
            return false;
        }
    }
    // Both being empty is not a clash.
    if (!f.mask_out.empty() && f.mask_out == f.preview_out) {
        *error = "--mask-out and --preview-out name the same file";
        return false;
    }
    return true;
}
