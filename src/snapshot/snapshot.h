// One view's picture on the software canvas, ready to be written.
#pragma once

#include "controls/goto_view.h"
#include "image/png_file.h"

// Readies the memory the frame draws into, ahead of a single render.
void prepare_snapshot();

// Draws the frame the viewer shows for v, reached by its keys from the
// start-up view; without the overlay text when 'text' is false; with the
// read-out of pixel (press_x, press_y) when press_x is not -1.
void render_snapshot(const View& v, bool text, int press_x = -1, int press_y = -1);

// The picture drawn: all of it, or with 'crop' the smallest rectangle that
// holds every drawn pixel (all of it if nothing was drawn).
Picture snapshot_picture(bool crop);
