// Reads a command line against a program's table (options/tables.h): each
// option with its value ("--name VALUE" or "--name=VALUE") checked by its
// kind, in the order given, handed to the program, which keeps what the
// options mean and the checks across them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/tables.h"

// An option's value as read: its text, and a whole number's or a point's
// numbers.
struct OptionValue {
    std::string text;
    int number = 0;  // kWhole; kPoint: X
    int y = 0;       // kPoint
};

struct OptionHandlers {
    // Takes an option of the table (flags with an empty value). On a fault
    // returns false with a message, which the reader heads with the
    // option's name.
    std::function<bool(const Option&, const OptionValue&, std::string* error)> option;
    // Takes an argument that is not an option ("-" is not). On a fault
    // returns false with the whole message.
    std::function<bool(const std::string& arg, std::string* error)> plain;
};

// Walks args (without the program's name) to the end, or to an option that
// ends the reading. Returns false with a one-line message at the first
// fault. With a table whose strays are the toolkit's, left gets the indices
// of the arguments left for it, in order.
bool read_options(const std::vector<std::string>& args, const OptionTable& table, const OptionHandlers& take,
                  std::string* error, std::vector<size_t>* left = nullptr);

// Checks a value of the option's kind as the reader does. On a fault
// returns false with the message, headed with name (the option as given).
bool read_value(const Option& option, const std::string& name, OptionValue* value, std::string* error);
