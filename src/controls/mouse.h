// The mouse: a press of the left button on the picture reads out the colour
// the pixel shows (a press on the background ends the read-out), and dragging
// with it held turns and tilts the view one degree a pixel, as the arrow keys.
#pragma once

void mouse(int button, int state, int x, int y);
void motion(int x, int y);
