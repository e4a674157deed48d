// An image's colours as a cloud in the solid: every distinct colour one point
// at its place, in the colour the solid gives that place, depth-tested with
// the solid's own test. Colours outside a range, where one is set, are
// dimmed toward the background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/range.h"

class ColourSet;

// The colours shown (none: no cloud) and, where a range is set, the colours
// inside it (null: no range).
extern const ColourSet* cloud_colours;
extern const ColourSet* cloud_inside;

// The overlay lines about the picture: its name; its size and number of
// colours; the range and the share of its pixels in it ("" where there is
// none).
extern char cloud_line[4][96];

// A picture's pixels as the range shows them: copies n RGBA pixels from
// 'from' to 'to' (which may be the same), the colours outside 'inside' dimmed;
// fully transparent pixels and every alpha stay as they are.
void dim_outside(const uint8_t* from, uint8_t* to, int n, const ColourSet& inside);
// The same for the n pixels whose indices are at[], the rest left as they are.
void dim_pixels(const uint8_t* from, uint8_t* to, const uint32_t* at, size_t n, const ColourSet& inside);

// Every colour of the 2^24 whose hue, saturation and value lie in the range.
void range_colours(const HsvRange& range, ColourSet* inside);

// Fills the overlay lines for picture 'name' of width x height pixels, from
// cloud_colours and, with a range, the share of its pixels inside. A loader
// calls it once the colours are all in: the places are then made anew.
void describe_cloud(const std::string& name, int width, int height, const HsvRange* range);

// The overlay lines of the range and of the share (percent) of the
// picture's pixels in it; both "" without a range.
void describe_range(const HsvRange* range, double share);

// The cloud's colours, 0xRRGGBB, and their places (x, y, z) in the current
// shape, kept from frame to frame and made anew for a new picture or shape.
// Returns their number.
int cloud_points(const uint32_t** rgb, const double** xyz);
// For a camera's frame with a range: makes the places as cloud_points()
// does and 'inside' the colours in r, from one pass over the colours (each
// one's values formed once for both). Returns their number.
int cloud_points_inside(const HsvRange& r, ColourSet* inside);
// How many times cloud_points() has made the places: another number means
// other points (a kept cloud is of one, kept.h).
extern long cloud_places_made;


// The cloud's points, inside the frame's batch after the solid; with
// solid_kept, laid again from the kept cloud, or recorded, as the solid is.
void draw_cloud();
// Its overlay lines, below the angles.
void draw_cloud_text();
