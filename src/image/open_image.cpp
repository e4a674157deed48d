#include "image/open_image.h"

#include <cstdio>

#include "colour/colour_text.h"
#include "image/colour_set.h"
#include "scene/cloud.h"

// Every colour of the 2^24 whose hue, saturation and value lie in the range.
static void colours_in(const HsvRange& range, ColourSet* inside)
{
    inside->clear();
    for (uint32_t rgb = 0; rgb < ColourSet::kColours; rgb++) {
        double h, s, v;
        rgb_to_hsv(rgb >> 16, rgb >> 8 & 255, rgb & 255, &h, &s, &v);
        if (in_range(range, h, s, v)) inside->insert(rgb);
    }
}

bool open_image(const std::string& path, const HsvRange* range, const ImageRow& row, ImageInfo* info_out,
                std::string* error)
{
    static ColourSet* colours = new ColourSet;
    static ColourSet* inside = new ColourSet;
    cloud_colours = nullptr;
    cloud_inside = nullptr;
    colours->clear();
    if (range) {
        colours_in(*range, inside);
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

    std::string name = path == "-" ? "standard input" : path.substr(path.rfind('/') + 1);
    if (name.size() > 40) name = name.substr(0, 37) + "...";
    snprintf(cloud_line[0], sizeof cloud_line[0], "%s: %d x %d, %u colours", printable(name).c_str(),
             info.width, info.height, colours->count());
    cloud_line[1][0] = '\0';
    if (range) {
        double share = colours->pixels() ? 100.0 * colours->pixels_inside() / colours->pixels() : 0.0;
        snprintf(cloud_line[1], sizeof cloud_line[1], "in %.5g-%.5g,%.5g-%.5g,%.5g-%.5g: %.1f%% of pixels", range->h1,
                 range->h2, range->s1, range->s2, range->v1, range->v2, share);
    }
    cloud_colours = colours;
    return true;
}
