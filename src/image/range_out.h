// A picture against a range, written as it is read: the binary mask (one
// grey channel, 255 inside the range and 0 outside, as cv2.inRange gives it)
// and the preview (the picture with the pixels outside the range dimmed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colour/range.h"
#include "image/colour_set.h"
#include "image/png_file.h"

class RangeOut {
public:
    // Either path may be empty: that file is not written.
    RangeOut(const HsvRange& range, const std::string& mask_path, const std::string& preview_path);

    // One row of the picture, 'width' RGBA pixels of a picture 'height' rows
    // high; the files are opened at the first row. Errors wait for finish().
    void row(const uint8_t* rgba, int width, int height);

    // Renames the complete files into place. Dropped before (a picture that
    // turned out bad), it leaves nothing behind.
    bool finish(std::string* error);

private:
    // Whether a colour is in the range, worked out once a colour: a picture
    // costs its distinct colours, not 2^24.
    bool inside(uint32_t rgb);

    HsvRange range_;
    std::string mask_path_, preview_path_;
    PngStream mask_, preview_;
    bool opened_ = false, ok_ = true;
    std::string error_;
    ColourSet known_, inside_;
    std::vector<uint8_t> mask_row_, preview_row_;
};
