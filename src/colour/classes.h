// Several colours at once: named classes, each a range in one set of units,
// in the order they are tried. A colour belongs to the first class whose
// range holds it, or to none (label 0): the label a label map gives it.
// Written down, the classes are a classes file:
//   units UNITS
//   NAME RANGE
//   ...
// one class a line, blank lines and lines starting with '#' ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colour/range.h"

// Labels 1..254 are classes; 0 is none (the background in labels read from
// a picture) and 255 unlabelled.
constexpr int kMaxClasses = 254;
constexpr uint8_t kUnlabelled = 255;

struct ColourClass {
    std::string name;
    HsvRange range;  // in the classes' units
};

struct ColourClasses {
    Units units = Units::kDegrees;
    std::vector<ColourClass> list;
};

// A name as a class may have: 1 to 64 bytes, no space, comma or control
// character. Otherwise false with a one-line reason.
bool valid_class_name(const std::string& name, std::string* error);

// Reads "NAME,NAME,...": at most 254 valid names, no two the same.
bool parse_class_names(const std::string& text, std::vector<std::string>* names, std::string* error);

// Reads a classes file's text. A fault gives false and one line naming the
// line it is on ("line 3: ...").
bool parse_classes(const std::string& text, ColourClasses* c, std::string* error);

// The classes file's text: "units UNITS", then "NAME RANGE" a class.
std::string classes_text(const ColourClasses& c);

// A class's colour, 0xRRGGBB: the middle of its range (the middle of the hue
// band, wrapping as the band does, and of the saturation and value bands).
uint32_t class_colour(const HsvRange& r);

// The label of a colour 0xRRGGBB: 1 + the index of the first class whose
// range holds it, 0 where none does.
int class_of(const ColourClasses& c, uint32_t rgb);
