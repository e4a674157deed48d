// The overlay text: key bindings and the two view angles, top left.
#pragma once

// Draws text at pixel (x, y) in the current colour with the 9 x 15 font.
void render_string(int x, int y, const char* text);

// Whether E is bound (and named in the overlay): while a picture is open,
// whose cloud the outline shows whole, or where the outline was asked for.
bool outline_bound();

void draw_overlay();
