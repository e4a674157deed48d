// Writes options_table.js: the options the page's address takes, from the
// table the programs read theirs from (options/tables.h), for address.js.
// Built and run on the build machine.
#include <cstdio>
#include <string>

#include "colour/range.h"
#include "options/tables.h"

// The kinds of value an address can give, as address.js names them; "" for
// the kinds it cannot.
static const char* kind_name(Kind k)
{
    switch (k) {
    case Kind::kFlag: return "flag";
    case Kind::kWhole: return "whole";
    case Kind::kUnits: return "units";
    case Kind::kRange: return "range";
    case Kind::kColour: return "colour";
    default: return "";
    }
}

static std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text) q += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return q + "'";
}

// One row: the name without its dashes, and its kind's limits.
static std::string row(const Option& o)
{
    std::string name = std::string(o.name).substr(std::string(o.name).find_first_not_of('-'));
    std::string text = "  { name: " + quoted(name) + ", kind: " + quoted(kind_name(o.kind)) +
                       ", repeats: " + (o.repeat == Repeat::kAgain ? "true" : "false");
    if (o.kind == Kind::kWhole)
        text += ", lo: " + std::to_string(o.whole.lo) + ", hi: " + std::to_string(o.whole.hi) +
                ", start: " + std::to_string(o.whole.start) + ", unit: " + quoted(o.whole.unit);
    if (o.kind == Kind::kUnits) {
        text += ", names: [";
        for (Units u : units_taken) text += (u == units_taken[0] ? "" : ", ") + quoted(units_name(u));
        text += "]";
    }
    return text + " },\n";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: options_gen OUTPUT\n");
        return 2;
    }
    std::string js =
        "// The options the page's address takes, with hsv-snapshot's names and limits:\n"
        "// made from src/options/tables.h when the site is built.\n"
        "export const OPTIONS = [\n";
    for (const Option& o : address_options) {
        if (!*kind_name(o.kind)) {
            fprintf(stderr, "options_gen: an address cannot give %s\n", o.name);
            return 1;
        }
        js += row(o);
    }
    js += "];\n";
    FILE* f = fopen(argv[1], "w");
    if (!f || fputs(js.c_str(), f) == EOF || fclose(f) != 0) {
        fprintf(stderr, "options_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
