// The band buffer: the page hands pictures' pixels over through it, a band
// of whole rows at a time (a picture to show, a picture joining the set, a
// pick's rows, the zoomed view's pixels), and whether a picture of a size
// can be read at all.
#include <cstdint>
#include <string>

#include "image/image_file.h"
#include "web/web.h"

static uint8_t* band = nullptr;  // kBandPixels of RGBA

uint8_t* band_buffer()
{
    if (!band) band = new uint8_t[kBandPixels * 4];
    return band;
}

bool band_made()
{
    return band != nullptr;
}

EXPORT("picture_buffer") uint8_t* web_picture_buffer()
{
    return band_buffer();
}

EXPORT("picture_buffer_pixels") int web_picture_buffer_pixels()
{
    return kBandPixels;
}

bool width_height_fit(int width, int height)
{
    if (width < 1 || height < 1) {
        put_text("the picture has no pixels");
        return false;
    }
    if (uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
        put_text(too_many_pixels(width, height));
        return false;
    }
    if (width > kBandPixels) {
        put_text(std::to_string(width) + " pixels wide is more than the limit of " + std::to_string(kBandPixels));
        return false;
    }
    return true;
}

// Whether a picture of width x height pixels can be read; if not, the reason
// in text(). The page asks before it lets the browser decode the picture.
EXPORT("picture_fits") int web_picture_fits(int width, int height)
{
    return width_height_fit(width, height) ? 1 : 0;
}
