// hsv-snapshot: one view of the HSV colour solid to a PNG file, drawn by the
// viewer's own frame code on the software canvas, with no display.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/goto_view.h"
#include "app/shell.h"
#include "app/state.h"
#include "canvas/canvas.h"
#include "scene/frame.h"
#include "snapshot/options.h"
#include "snapshot/png_file.h"

// The smallest rectangle holding every drawn pixel; the whole picture if
// nothing was drawn.
static Picture drawn_part()
{
    int x0 = canvas_w, y0 = canvas_h, x1 = -1, y1 = -1;
    for (int y = 0; y < canvas_h; y++)
        for (int x = 0; x < canvas_w; x++)
            if (canvas_rgba[y][x][3] != 0) {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
    if (x1 < 0) return Picture{&canvas_rgba[0][0][0], canvas_w, canvas_h, canvas_w * 4};
    return Picture{canvas_rgba[y0][x0], x1 - x0 + 1, y1 - y0 + 1, canvas_w * 4};
}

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

    // The viewer's start-up, then its keys, then one frame.
    view_start();
    init();
    resize(canvas_w, canvas_h);
    goto_view(o.view);
    canvas_text_shown = o.text;
    display();

    Picture pic = o.crop ? drawn_part() : Picture{&canvas_rgba[0][0][0], canvas_w, canvas_h, canvas_w * 4};
    if (!write_png(o.output, pic, o.transparent, &error)) {
        fprintf(stderr, "hsv-snapshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
