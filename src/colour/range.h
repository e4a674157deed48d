// A range of colours as colour thresholds are written, "H1-H2,S1-S2,V1-V2":
// a hue band (it may wrap through red, as 340-20) and bands of saturation
// and value, ends included, in one of three units:
//   degrees      hue 0..360 degrees, saturation and value in percent 0..100
//                (decimals allowed);
//   opencv       the 8-bit numbers of an 8-bit picture converted to HSV by
//                OpenCV: hue 0..179 in half degrees, saturation and value
//                0..255, whole numbers, each colour rounded as OpenCV rounds it;
//   opencv-full  the same with hue 0..255, 256 steps to the turn.
#pragma once

#include <cstdint>
#include <string>

enum class Units { kDegrees, kOpenCv, kOpenCvFull };

struct HsvRange {
    double h1, h2, s1, s2, v1, v2;  // in the units
    Units units = Units::kDegrees;
};

// "degrees", "opencv", "opencv-full".
const char* units_name(Units u);
// Reads a units name. On failure returns false with a one-line message.
bool parse_units(const std::string& text, Units* u, std::string* error);
// The largest hue and the largest saturation or value in the units: 360 and
// 100, 179 and 255, 255 and 255.
double hue_top(Units u);
double level_top(Units u);
// The steps of a turn round the hue circle: 360 degrees, or 180 or 256 in
// the opencv units.
int hue_steps(Units u);

// Reads "H1-H2,S1-S2,V1-V2" in the units (spaces ignored). On failure
// returns false with a one-line message naming the fault.
bool parse_range(const std::string& text, Units units, HsvRange* r, std::string* error);
inline bool parse_range(const std::string& text, HsvRange* r, std::string* error)
{
    return parse_range(text, Units::kDegrees, r, error);
}

// Whether hue h (degrees), saturation s and value v (0..1) lie in a range in
// degrees, ends included. With h1 > h2 the hue band wraps through 0.
bool in_range(const HsvRange& r, double h, double s, double v);

// Whether the colour 0xRRGGBB lies in the range, in its units.
bool colour_in_range(const HsvRange& r, uint32_t rgb);

// Whether two ranges are the same ends in the same units.
inline bool same_range(const HsvRange& a, const HsvRange& b)
{
    return a.units == b.units && a.h1 == b.h1 && a.h2 == b.h2 && a.s1 == b.s1 && a.s2 == b.s2 && a.v1 == b.v1 &&
           a.v2 == b.v2;
}

// Where the range's ends lie in degrees and percent, to draw its shape.
HsvRange range_in_degrees(const HsvRange& r);

// The range nearest r in units u that holds every colour r holds; *wider is
// set when it holds others too.
HsvRange convert_range(const HsvRange& r, Units u, bool* wider);

// The range as text in its units: in degrees rounded outward to hundredths
// (parse_range() of it holds every colour r holds); in the opencv units the
// whole numbers.
std::string range_text(const HsvRange& r);

// The range as its text reads back: the range a user is given, whose ends
// are exactly what they see written.
HsvRange as_written(const HsvRange& r);

// A level of a colour outside the range as the cloud and the pictures show
// it: a quarter of the way from the background's grey.
inline int cloud_dim(int level)
{
    return 80 + (level - 80) / 4;
}
