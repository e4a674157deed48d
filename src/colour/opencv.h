// A range as the bounds of cv2.inRange on an 8-bit picture converted with
// cv2.COLOR_BGR2HSV (H 0..179, half degrees; S and V 0..255), or, for a
// range in opencv-full units, with cv2.COLOR_BGR2HSV_FULL (H 0..255).
#pragma once

#include "colour/range.h"

// Lower bounds lo, upper bounds hi, both included.
struct Bounds8 {
    int lo[3], hi[3];
};

// The boxes (1, or 2 where the hue band wraps through 0) whose union selects
// the pixels the range holds: exactly for a range in the opencv units; in
// degrees, but for pixels within one 8-bit step of one of its bounds.
// Returns the number of boxes written to box.
int opencv_bounds(const HsvRange& r, Bounds8 box[2]);
