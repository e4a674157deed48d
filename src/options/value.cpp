// Checking one option's value by its kind (options/reader.h).
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "colour/classes.h"
#include "colour/printable.h"
#include "options/options.h"
#include "options/reader.h"

// A whole decimal number, optionally negative, within the limits; name is
// the option as the message gives it.
static bool read_whole(const std::string& name, const std::string& text, const Whole& w, int* out,
                       std::string* error)
{
    // Finds the first character that is not a digit, after one leading '-': "-12" gives npos,
    // "12a" gives 2.
    size_t digits = text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0);
    // "" and "-" also report npos, so they are refused here by name.
    if (text.empty() || text == "-" || digits != std::string::npos) {
        *error = name + ": '" + printable(text) + "' is not a whole number of " + w.unit;
        return false;
    }
    // errno is cleared so that ERANGE speaks for this call alone; an overflowing text comes back
    // clamped with ERANGE, and any value past the limits is refused before the cast to int.
    errno = 0;
    long v = strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < w.lo || v > w.hi) {
        *error = name + ": " + printable(text) + " is out of range (" + std::to_string(w.lo) + ".." +
                 std::to_string(w.hi) + ")";
        return false;
    }
    *out = int(v);
    return true;
}

static bool read_point(const Option& option, const std::string& name, OptionValue* v, std::string* error)
{
    size_t comma = v->text.find(',');
    if (comma == std::string::npos) {
        *error = name + ": '" + printable(v->text) + "' is not X,Y";
        return false;
    }
    // Split at the first comma: "3,4,5" leaves Y "4,5", which read_whole refuses. Each half's
    // message names X or Y, and Y is read only once X passes.
    return read_whole(name + " X", v->text.substr(0, comma), option.whole, &v->number, error) &&
           read_whole(name + " Y", v->text.substr(comma + 1), option.y, &v->y, error);
}

bool read_value(const Option& option, const std::string& name, OptionValue* v, std::string* error)
{
    switch (option.kind) {
    case Kind::kWhole:
        return read_whole(name, v->text, option.whole, &v->number, error);
    case Kind::kPoint:
        return read_point(option, name, v, error);
    // A file name is checked only for being non-empty here.
    case Kind::kName:
        if (!v->text.empty()) return true;
        *error = name + ": the file name is empty";
        return false;
    case Kind::kOutFile:
        return out_file(name, v->text, error);
    case Kind::kClassName:
        if (valid_class_name(v->text, error)) return true;
        *error = name + ": " + *error;
        return false;
    case Kind::kClassNames: {
        std::vector<std::string> names;
        // The names are parsed only to check them; the value keeps just its text.
        if (parse_class_names(v->text, &names, error)) return true;
        *error = name + ": " + *error;
        return false;
    }
    // These kinds pass unchecked here: flags have no value, and the others are read later with the
    // units or by the program.
    case Kind::kFlag:
    case Kind::kColour:
    case Kind::kUnits:
    case Kind::kRange:
    case Kind::kTolerance:
    case Kind::kToolkit:
        break;
    }
    return true;
}
