/*
 * Reads a picture while filling a reused ColourSet with its colours and, given a range, counting
 * the pixels inside it, and passes each row on to the caller's row. Only a fully read picture is
 * published through cloud_colours and described.
 */
#include "image/open_image.h"

#include "image/colour_set.h"
#include "scene/cloud.h"

bool open_image(const std::string& path, const HsvRange* range, const ImageRow& row, ImageInfo* info_out,
                std::string* error)
{
    static ColourSet* colours = new ColourSet;
    static ColourSet* inside = new ColourSet;
    // Cleared first, so that while reading and after a failure cloud_colours points at no
    // half-filled set.
    cloud_colours = nullptr;
    cloud_inside = nullptr;
    colours->clear();
    if (range) {
        range_colours(*range, inside);
        cloud_inside = inside;
    }
    ImageInfo own;
    ImageInfo& info = info_out ? *info_out : own;
    bool ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            if (range)
                colours->add_row(rgba, width, *inside);
            else
                colours->add_row(rgba, width);
            if (row) row(rgba, width);
        },
        &info, error);
    if (!ok) {
        cloud_inside = nullptr;
        return false;
    }

    cloud_colours = colours;
    describe_cloud(path == "-" ? "standard input" : path.substr(path.rfind('/') + 1), info.width, info.height,
                   range);
    return true;
}
