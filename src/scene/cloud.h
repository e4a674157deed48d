// An image's colours as a cloud in the solid: every distinct colour one point
// at its place, in the colour the solid gives that place, depth-tested with
// the solid's own test. Colours outside a range, where one is set, are
// dimmed toward the background.
#pragma once

class ColourSet;

// The colours shown (none: no cloud) and, where a range is set, the colours
// inside it (null: no range).
extern const ColourSet* cloud_colours;
extern const ColourSet* cloud_inside;

// The overlay lines about the picture: its name, size and number of colours,
// and the share of its pixels in the range ("" where there is none).
extern char cloud_line[2][128];

// A level of a colour outside the range: a quarter of the way from the
// background's grey.
inline int cloud_dim(int level)
{
    return 80 + (level - 80) / 4;
}

// The cloud's points, inside the frame's batch after the solid.
void draw_cloud();
// Its overlay lines, below the angles.
void draw_cloud_text();
