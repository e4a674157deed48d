// The overlay text: key bindings and the two view angles, top left.
#pragma once

// Draws text at pixel (x, y) in the current colour with the 9 x 15 font.
void render_string(int x, int y, const char* text);

void draw_overlay();
