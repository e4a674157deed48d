// Every option of hsv-viewer, hsv-snapshot and hsv-range, and of the page's
// address, each written once with its value's kind and limits.
#pragma once

#include "colour/range.h"
#include "options/option.h"

namespace option {

inline constexpr Option help = answer("--help", "-h");
inline constexpr Option version = answer("--version");

// The view.
inline constexpr Option tilt = whole("--tilt", {0, 180, "degrees", 75});
inline constexpr Option turn = whole("--turn", {0, 359, "degrees", 0});
inline constexpr Option prism = flag("--prism");
inline constexpr Option tree = flag("--tree");
inline constexpr Option wireframe = flag("--wireframe");
inline constexpr Option outline = flag("--outline");
inline constexpr Option axes = flag("--axes");
inline constexpr Option gamma = flag("--gamma");
inline constexpr Option surface = flag("--surface");
inline constexpr Option mark = valued("--mark", Kind::kColour, Repeat::kAgain);
// The pixel of the window (800 x 600) a press reads out.
inline constexpr Option readout = point("--readout", {0, 799, "pixels", -1}, {0, 599, "pixels", -1});

// The picture and the range.
inline constexpr Option image = valued("--image", Kind::kName);
inline constexpr Option range = valued("--range", Kind::kRange);
inline constexpr Option units = valued("--units", Kind::kUnits);
inline constexpr Option mask_out = valued("--mask-out", Kind::kOutFile);
inline constexpr Option preview_out = valued("--preview-out", Kind::kOutFile);

// hsv-snapshot's picture.
inline constexpr Option no_text = flag("--no-text");
inline constexpr Option transparent = flag("--transparent");
inline constexpr Option crop = flag("--crop");
inline constexpr Option output = valued("-o", Kind::kName);

// hsv-range's tasks.
inline constexpr Option opencv = flag("--opencv", Repeat::kOnce);
inline constexpr Option fit = flag("--fit");
inline constexpr Option background = flag("--not");  // once a --fit, checked with that --fit's picks
inline constexpr Option train = flag("--train", Repeat::kOnce);
inline constexpr Option test = flag("--test", Repeat::kOnce);
inline constexpr Option per_picture = flag("--per-picture");
inline constexpr Option json = flag("--json");
inline constexpr Option tolerance = valued("--tolerance", Kind::kTolerance);

// Colour classes: named ranges tried in order.
inline constexpr Option classes = valued("--classes", Kind::kClassNames);
inline constexpr Option colour_class = valued("--class", Kind::kClassName, Repeat::kAgain);
inline constexpr Option save_classes = valued("--save-classes", Kind::kOutFile);
inline constexpr Option classes_file = valued("--classes-file", Kind::kName);
inline constexpr Option labels_out = valued("--labels-out", Kind::kOutFile);

// The display toolkit's options that take a value: the viewer leaves them,
// and the argument after them, to the toolkit.
inline constexpr Option display = valued("-display", Kind::kToolkit, Repeat::kAgain);
inline constexpr Option geometry = valued("-geometry", Kind::kToolkit, Repeat::kAgain);

}  // namespace option

// The units a --units names, the default first (their names are units_name's).
inline constexpr Units units_taken[] = {Units::kDegrees, Units::kOpenCv, Units::kOpenCvFull};
