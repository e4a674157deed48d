#include "snapshot/snapshot.h"

#include "app/shell.h"
#include "app/state.h"
#include "canvas/canvas.h"
#include "scene/frame.h"

void render_snapshot(const View& v, bool text)
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    goto_view(v);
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
