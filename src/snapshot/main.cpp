// hsv-snapshot: one view of the HSV colour solid to a PNG file, drawn by the
// viewer's own frame code on the software canvas, with no display.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scene/open_image.h"
#include "image/classes_file.h"
#include "image/png_file.h"
#include "image/range_out.h"
#include "colour/printable.h"
#include "scene/classes_shown.h"
#include "scene/range_shape.h"
#include "snapshot/options.h"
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

    // The classes, read before the picture so that a bad file begins no other.
    ColourClasses classes;
    if (!o.classes_file.empty()) {
        if (!read_classes_file(o.classes_file, &classes, &error)) {
            fprintf(stderr, "hsv-snapshot: %s\n", printable(error).c_str());
            return 2;
        }
        classes_shown = &classes;
        classes_changed();
    }

    // The picture's colours; its mask and preview are written as it is read.
    std::unique_ptr<RangeOut> out;
    if (!o.mask_out.empty() || !o.preview_out.empty()) out.reset(new RangeOut(o.range, o.mask_out, o.preview_out));
    if (!o.image.empty()) {
        ImageInfo info;
        ImageRow row;
        if (out) row = [&](const uint8_t* rgba, int width) { out->row(rgba, width, info.height); };
        if (!open_image(o.image, o.has_range ? &o.range : nullptr, row, &info, &error)) {
            fprintf(stderr, "hsv-snapshot: %s\n", error.c_str());
            return 2;  // the files begun go with 'out'
        }
    }
    range_shown = o.has_range;
    if (o.has_range) range_shape = range_in_degrees(o.range);

    prepare_snapshot();
    render_snapshot(o.view, o.text, o.press_x, o.press_y);
    if (!write_png(o.output, snapshot_picture(o.crop), o.transparent, &error)) {
        fprintf(stderr, "hsv-snapshot: %s\n", error.c_str());
        return 1;
    }
    if (out && !out->finish(&error)) {
        fprintf(stderr, "hsv-snapshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
