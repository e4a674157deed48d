/*
 * Writes a picture's rows into two optional PNG streams, a grey mask and a dimmed preview. row()
 * opens both streams at the first row, tests each pixel's colour against the range, and passes the
 * row on. An open failure is kept in error_ and ok_ and is reported only by finish(), which
 * renames the finished files into place.
 */
#include "image/range_out.h"


RangeOut::RangeOut(const HsvRange& range, const std::string& mask_path, const std::string& preview_path)
    : range_(range), mask_path_(mask_path), preview_path_(preview_path)
{
}

bool RangeOut::inside(uint32_t rgb)
{
    // known_ marks colours already tested, so colour_in_range() runs once for each distinct colour
    // and later rows only look it up in inside_.
    if (!known_.test(rgb)) {
        known_.insert(rgb);
        if (colour_in_range(range_, rgb)) inside_.insert(rgb);
    }
    return inside_.test(rgb);
}

void RangeOut::row(const uint8_t* rgba, int width, int height)
{
    if (!opened_) {
        // Set even when an open fails, so a failed open is not retried on each row. The cleared
        // ok_ then makes every later row return at once.
        opened_ = true;
        if (!mask_path_.empty()) ok_ = mask_.open(mask_path_, width, height, &error_, true);
        if (ok_ && !preview_path_.empty()) ok_ = preview_.open(preview_path_, width, height, &error_);
        mask_row_.resize(size_t(width));
        preview_row_.resize(size_t(width) * 4);
    }
    if (!ok_) return;
    for (int x = 0; x < width; x++) {
        const uint8_t* p = rgba + 4 * x;
        // A fully transparent pixel is outside the mask whatever its colour, and its colour is
        // never tested.
        bool in = p[3] != 0 && inside(uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
        mask_row_[x] = in ? 255 : 0;
        // The preview keeps transparent pixels as they are, as the page does.
        uint8_t* q = &preview_row_[4 * size_t(x)];
        for (int c = 0; c < 3; c++) q[c] = in || p[3] == 0 ? p[c] : uint8_t(cloud_dim(p[c]));
        q[3] = p[3];
    }
    if (!mask_path_.empty()) mask_.row(mask_row_.data());
    if (!preview_path_.empty()) preview_.row(preview_row_.data());
}

bool RangeOut::finish(std::string* error)
{
    if (!ok_) {
        *error = error_;
        return false;
    }
    if (!opened_) return true;  // a picture of no rows: nothing to write
    if (!mask_path_.empty() && !mask_.finish(error)) return false;
    if (!preview_path_.empty() && !preview_.finish(error)) return false;
    return true;
}
