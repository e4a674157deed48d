// The options each program reads, and those the page's address takes (with
// hsv-snapshot's names, without their dashes; src/web makes the page's copy
// of that table from this one when it builds the site).
#pragma once

#include <cstddef>
#include <iterator>

#include "options/catalogue.h"

// What a table makes of an argument that starts with '-' and that none of
// its rows names as given (a flag given a value included).
enum class Strays {
    kRefused,  // "unknown option '-x'", or "--x takes no value" for --x=VALUE
    kToolkit,  // left in the argument vector for the display toolkit
};

struct OptionTable {
    const Option* rows;
    size_t size;
    Strays strays;

    const Option* begin() const { return rows; }
    const Option* end() const { return rows + size; }
};

namespace option {

inline constexpr Option snapshot_rows[] = {
    help, version, tilt, turn, prism, tree, wireframe, outline, axes, gamma, mark, readout, image, surface,
    range, units, mask_out, preview_out, classes_file, no_text, transparent, crop, output,
};

inline constexpr Option range_rows[] = {
    help, version, opencv, fit, background, train, test, per_picture, json, tolerance, units, mask_out,
    classes, colour_class, save_classes, classes_file, labels_out,
};

// The viewer has always let a later --range, --units or file replace an
// earlier one.
inline constexpr Option viewer_rows[] = {
    mark, each_replaces(range), each_replaces(units), each_replaces(mask_out), each_replaces(preview_out),
    outline, classes_file, display, geometry,
};

// In the order an address lists them.
inline constexpr Option address_rows[] = {
    tilt, turn, prism, tree, wireframe, outline, axes, gamma, units, range, mark,
};

}  // namespace option

inline constexpr OptionTable snapshot_options{option::snapshot_rows, std::size(option::snapshot_rows), Strays::kRefused};
inline constexpr OptionTable range_options{option::range_rows, std::size(option::range_rows), Strays::kRefused};
inline constexpr OptionTable viewer_options{option::viewer_rows, std::size(option::viewer_rows), Strays::kToolkit};
inline constexpr OptionTable address_options{option::address_rows, std::size(option::address_rows), Strays::kRefused};
