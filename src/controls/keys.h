// Keyboard controls. Every real change of the view state installs the idle
// callback once; a key that would change nothing makes no toolkit call.
//
//   arrows  turn the view one degree (left/right wrap, up/down stop at 0 and 180)
//   W / S   wireframe / surface        P  pyramid <-> prism
//   E       the outline only (bound while a picture is open or --outline was given)
//   T       tree of leaves <-> solid   A  axes on/off
//   1 / 0   gamma correction on / off  Esc, Q, q  quit
#pragma once

void keyboard(unsigned char key, int x, int y);
void specialkey(int key, int x, int y);
