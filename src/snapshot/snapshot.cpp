#include "snapshot/snapshot.h"

#include <sys/mman.h>

#include <cstdint>

#include <GL/glut.h>

#include "controls/mouse.h"
#include "controls/shell.h"
#include "view/state.h"
#include "canvas/canvas.h"
#include "raster/depth.h"
#include "scene/frame.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Maps a buffer's pages in one call. A one-shot process touches the picture
// and the depth buffer (almost 4 MB) once; page by page, the faults cost
// about as much as drawing the frame. Where the kernel cannot do it, the
// pages simply come one fault at a time.
static void populate(void* p, size_t n)
{
    uintptr_t page = 4096, start = (uintptr_t)p & ~(page - 1), end = (uintptr_t)p + n;
    madvise((void*)start, end - start, MADV_POPULATE_WRITE);
}

void prepare_snapshot()
{
    populate(canvas_rgba, sizeof canvas_rgba);
    populate(zbuf, sizeof zbuf);
}

void render_snapshot(const View& v, bool text, int press_x, int press_y)
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    goto_view(v);
    if (press_x >= 0) {
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, press_x, press_y);
        mouse(GLUT_LEFT_BUTTON, GLUT_UP, press_x, press_y);
    }
    canvas_text_shown = text;
    display();
}

Picture snapshot_picture(bool crop)
{
    Picture all{&canvas_rgba[0][0][0], canvas_w, canvas_h, canvas_w * 4};
    if (!crop) return all;
    int x0 = canvas_w, y0 = canvas_h, x1 = -1, y1 = -1;
    for (int y = 0; y < canvas_h; y++)
        for (int x = 0; x < canvas_w; x++)
            if (canvas_rgba[y][x][3] != 0) {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
    if (x1 < 0) return all;
    return Picture{canvas_rgba[y0][x0], x1 - x0 + 1, y1 - y0 + 1, canvas_w * 4};
}
