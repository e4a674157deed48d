// The walk of a command line against a table (options/reader.h).
#include "options/reader.h"

#include <set>

#include "colour/printable.h"
#include "options/options.h"

// The first row whose name or alias matches wins.
static const Option* row_named(const OptionTable& table, const std::string& name)
{
    for (const Option& row : table)
        if (row.named(name.c_str())) return &row;
    return nullptr;
}

// An option's rather than a plain argument: "-" names standard input.
static bool looks_like_option(const std::string& arg)
{
    // A lone "-" is a plain argument (standard input); "-x" and "--x" look like options.
    return arg.size() > 1 && arg[0] == '-';
}

// An argument none of the table's rows takes as given.
static bool stray(const Option* row, const Arg& a)
{
    return !row || (!row->takes_value() && a.has_value);
}

static bool refuse_stray(const Arg& a, std::string* error)
{
    *error = a.has_value ? printable(a.name) + " takes no value" : "unknown option '" + printable(a.name) + "'";
    return false;
}

bool read_options(const std::vector<std::string>& args, const OptionTable& table, const OptionHandlers& take,
                  std::string* error, std::vector<size_t>* left)
{
    std::set<const Option*> given;
    for (size_t i = 0; i < args.size(); i++) {
        Arg a = split_arg(args[i]);
        const Option* row = row_named(table, a.name);
        // Only an argument with "=value" or one that looks like an option counts as stray. With a
        // refused table "--zoom" gives "unknown option '--zoom'" and "--help=1" gives "--help
        // takes no value"; a toolkit table leaves them in left instead.
        if (stray(row, a) && (a.has_value || looks_like_option(args[i]))) {
            if (table.strays == Strays::kRefused) return refuse_stray(a, error);
            left->push_back(i);
            continue;
        }
        // What no row names and is not stray is a plain argument, "-" included.
        if (!row) {
            if (!take.plain(args[i], error)) return false;
            continue;
        }
        // The toolkit's option and the argument after it go to left unread: "--display :0" adds
        // both indices.
        if (row->kind == Kind::kToolkit) {
            left->push_back(i);
            if (i + 1 < args.size()) left->push_back(++i);
            continue;
        }
        OptionValue value{a.value};
        if (row->takes_value() && !a.has_value) {
            if (i + 1 == args.size()) {
                *error = a.name + " needs a value";
                return false;
            }
            value.text = args[++i];
        }
        // given records only kOnce rows; a kAgain row may come any number of times.
        if (row->repeat == Repeat::kOnce && !given.insert(row).second) {
            *error = a.name + " given twice";
            return false;
        }
        if (!read_value(*row, a.name, &value, error)) return false;
        if (!take.option(*row, value, error)) {
            *error = a.name + ": " + *error;
            return false;
        }
        // A row marked last (help, version) ends the walk; later arguments are neither read nor
        // checked.
        if (row->last) return true;
    }
    return true;
}
