// What the three programs' command lines share: "--name=value" split from
// its value, the units a range is written in, and the pictures a range
// writes beside the picture it is tested on (--mask-out, --preview-out).
#pragma once

#include <string>

#include "colour/range.h"

// "--name=value" as its name and value; any other argument as it is, with
// has_value false.
struct Arg {
    std::string name, value;
    bool has_value;
};
Arg split_arg(const std::string& arg);

// A range given as text, read once the units are known, whatever order
// --range and --units came in.
struct RangeArg {
    std::string text, units = "degrees";
    bool given = false, units_given = false;
};
// Reads the range in its units into *r (option names the option in the
// message, "" for none). On failure returns false with a one-line message.
bool read_range(const RangeArg& a, const std::string& option, HsvRange* r, std::string* error);
// Reads --units alone (for a range the program works out itself).
bool read_units(const RangeArg& a, Units* u, std::string* error);

// The file an option writes: not empty and not standard output.
bool out_file(const std::string& option, const std::string& value, std::string* error);

// --mask-out and --preview-out ("" where not given): each needs a picture
// and a range, and names neither the picture nor the other output (output:
// the program's own output file, "" for none).
struct RangeFiles {
    std::string mask_out, preview_out;
};
bool check_range_files(const RangeFiles& f, const std::string& picture, bool has_range, const std::string& output,
                       std::string* error);
