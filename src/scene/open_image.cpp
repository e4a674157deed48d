/*
 * Reads a picture row by row into a colour tally, then fills the reused colour sets the cloud
 * draws from and counts the pixels inside the range, publishing both to the cloud only after a
 * successful read.
 */
#include "scene/open_image.h"

#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "image/range_count.h"
#include "scene/cloud.h"

bool open_image(const std::string& path, const HsvRange* range, const ImageRow& row, ImageInfo* info_out,
                std::string* error)
{
    static ColourSet* colours = new ColourSet;
    static ColourSet* inside = new ColourSet;
    static ColourTally* tally = new ColourTally;
    // Unset before reading, so a failed read leaves no cloud pointing at sets that are about to be
    // refilled.
    cloud_colours = nullptr;
    cloud_inside = nullptr;
    tally->clear();
    ImageInfo own;
    ImageInfo& info = info_out ? *info_out : own;
    bool ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            tally->add_row(rgba, width);
            if (row) row(rgba, width);
        },
        &info, error);
    if (!ok) return false;

    // The range is tested once a distinct colour, after the picture is in.
    tally->finish();
    colours->clear();
    for (size_t i = 0; i < tally->size(); i++) colours->insert(tally->rgb()[i]);
    // Without a range, no pixels count as inside.
    uint64_t in = range ? RangeCount(*tally).pixels_in(*range, inside) : 0;
    colours->set_pixels(tally->pixels(), in);
    cloud_colours = colours;
    cloud_inside = range ? inside : nullptr;
    describe_cloud(path == "-" ? "standard input" : path.substr(path.rfind('/') + 1), info.width, info.height,
                   range);
    return true;
}
