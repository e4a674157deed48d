// One option as a row of a table: its names, the kind of value it takes and
// that value's limits, and whether it may be given again. The rows are
// written once (options/catalogue.h) and listed by each program's table
// (options/tables.h); options/reader.h reads a command line against one.
#pragma once

#include <cstring>

// What an option's value is, and so how it is checked as it is read.
enum class Kind {
    kFlag,       // no value
    kWhole,      // a whole number within its limits
    kPoint,      // X,Y: two whole numbers, each within its limits
    kColour,     // a colour as colour/colour_text.h reads it, read by the program that takes it
    kUnits,      // a units name, read once the walk is done, with the range
    kRange,      // H1-H2,S1-S2,V1-V2 as text, read in the units once the walk is done
    kTolerance,  // H,S,V as text, read in the units once the walk is done
    kName,       // a file to read or write, '-' the standard stream: not empty
    kOutFile,    // a file written beside the program's output: not empty, not '-'
    kClassName,  // a colour class's name (colour/classes.h)
    kClassNames, // NAME,NAME,...: colour classes' names, none twice
    kToolkit,    // the display toolkit's, with the argument after it: left for it
};

enum class Repeat {
    kOnce,   // a second one is refused ("--tilt given twice")
    kAgain,  // each one is taken, in order
};

// The limits of a whole number, and what it counts in ("degrees", "pixels"),
// which the messages name.
struct Whole {
    int lo, hi;
    const char* unit;
    int start;  // its value when the option is not given
};

struct Option {
    const char* name;   // as given: "--tilt", "-o"
    const char* alias;  // another name for it ("-h"), or nullptr
    Kind kind;
    Repeat repeat;
    Whole whole;        // kWhole; kPoint: X
    Whole y;            // kPoint: Y
    bool last;          // the reading ends at it: what follows is not read (--help)

    bool takes_value() const { return kind != Kind::kFlag; }
    bool named(const char* text) const { return strcmp(text, name) == 0 || (alias && strcmp(text, alias) == 0); }
    bool is(const Option& other) const { return strcmp(name, other.name) == 0; }
};

constexpr Option flag(const char* name, Repeat repeat = Repeat::kAgain)
{
    return {name, nullptr, Kind::kFlag, repeat, {}, {}, false};
}

constexpr Option valued(const char* name, Kind kind, Repeat repeat = Repeat::kOnce)
{
    return {name, nullptr, kind, repeat, {}, {}, false};
}

constexpr Option whole(const char* name, Whole limits)
{
    return {name, nullptr, Kind::kWhole, Repeat::kOnce, limits, {}, false};
}

constexpr Option point(const char* name, Whole x, Whole y)
{
    return {name, nullptr, Kind::kPoint, Repeat::kOnce, x, y, false};
}

// An option that answers at once and ends the reading (help, version).
constexpr Option answer(const char* name, const char* alias = nullptr)
{
    return {name, alias, Kind::kFlag, Repeat::kAgain, {}, {}, true};
}

// The option as a program takes it when each one given replaces the last.
constexpr Option each_replaces(Option o)
{
    o.repeat = Repeat::kAgain;
    return o;
}
