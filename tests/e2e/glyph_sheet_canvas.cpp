// glyph-sheet-canvas out.ppm: the glyph sheet on the software canvas.
#include <cstdio>

#include "controls/shell.h"
#include "canvas/canvas.h"
#include "glyph_sheet.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: glyph-sheet-canvas out.ppm\n");
        return 2;
    }
    init();
    // The canvas is set up and sized the way the window is set up and reshaped before the sheet is
    // drawn.
    resize(canvas_w, canvas_h);
    draw_glyph_sheet();
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    // A binary PPM is a text header and then three bytes per pixel. Each canvas pixel's fourth
    // byte is dropped, and rows follow canvas_rgba's order.
    fprintf(f, "P6\n%d %d\n255\n", canvas_w, canvas_h);
    for (int y = 0; y < canvas_h; y++)
        for (int x = 0; x < canvas_w; x++) fwrite(canvas_rgba[y][x], 1, 3, f);
    // A failed close can mean buffered pixels never reached the file, so it fails the run too.
    return fclose(f) == 0 ? 0 : 1;
}
