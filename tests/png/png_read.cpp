#include "png_read.h"

#include <png.h>

bool read_png(const std::string& path, PngData* out, std::string* why)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        *why = path + ": " + img.message;
        return false;
    }
    out->w = img.width;
    out->h = img.height;
    // Alpha is recorded from the file's own format before the format is changed to request RGBA.
    out->alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    out->rgba.assign(PNG_IMAGE_SIZE(img), 0);
    // A row stride of 0 lets libpng use the packed stride, four bytes a pixel.
    if (!png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr)) {
        *why = path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}
