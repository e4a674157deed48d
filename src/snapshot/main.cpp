// hsv-snapshot: one view of the HSV colour solid to a PNG file, drawn by the
// viewer's own frame code on the software canvas, with no display.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/colour_set.h"
#include "image/open_image.h"
#include "scene/cloud.h"
#include "snapshot/options.h"
#include "snapshot/png_file.h"
#include "snapshot/snapshot.h"

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!parse_options(std::vector<std::string>(argv + 1, argv + argc), &o, &error)) {
        fprintf(stderr, "hsv-snapshot: %s (see hsv-snapshot --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        fputs(usage_text, stdout);
        return 0;
    }
    if (o.version) {
        printf("hsv-snapshot %s\n", HSV_VERSION);
        return 0;
    }
    if (o.output == "-" && isatty(STDOUT_FILENO)) {
        fprintf(stderr, "hsv-snapshot: standard output is a terminal; redirect it or give -o FILE\n");
        return 2;
    }

    // The picture's colours, and the picture itself with the pixels outside
    // the range dimmed, written as it is read.
    PngStream mask;
    bool mask_ok = true;
    std::string mask_error;
    if (!o.image.empty()) {
        ImageInfo info;
        std::vector<uint8_t> dimmed;
        ImageRow row;
        if (!o.mask_out.empty())
            row = [&](const uint8_t* rgba, int width) {
                if (dimmed.empty()) {
                    dimmed.resize(size_t(width) * 4);
                    mask_ok = mask.open(o.mask_out, info.width, info.height, &mask_error);
                }
                dim_outside(rgba, dimmed.data(), width, *cloud_inside);
                if (mask_ok) mask.row(dimmed.data());
            };
        if (!open_image(o.image, o.has_range ? &o.range : nullptr, row, &info, &error)) {
            fprintf(stderr, "hsv-snapshot: %s\n", error.c_str());
            return 2;
        }
    }

    prepare_snapshot();
    render_snapshot(o.view, o.text, o.press_x, o.press_y);
    if (!write_png(o.output, snapshot_picture(o.crop), o.transparent, &error)) {
        fprintf(stderr, "hsv-snapshot: %s\n", error.c_str());
        return 1;
    }
    if (!o.mask_out.empty() && !(mask_ok && mask.finish(&mask_error))) {
        fprintf(stderr, "hsv-snapshot: %s\n", mask_error.c_str());
        return 1;
    }
    return 0;
}
