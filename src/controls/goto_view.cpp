#include "controls/goto_view.h"

#include <GL/glut.h>

#include "controls/keys.h"
#include "view/state.h"

// Presses an arrow key while the angle it moves is not yet the wanted one,
// stopping as soon as a press changes nothing (an end stop), so a view the
// keys cannot reach ends at the nearest one they can.
static void arrow_to(int* angle, int wanted, int key_more, int key_less, bool wraps)
{
    for (int n = 0; n < 360 && *angle != wanted; n++) {
        int key = *angle < wanted ? key_more : key_less;
        if (wraps) key = (wanted - *angle + 360) % 360 <= 180 ? key_more : key_less;
        int before = *angle;
        specialkey(key, 0, 0);
        if (*angle == before) return;
    }
}

void goto_view(const View& v)
{
    keyboard(v.surface ? 's' : 'w', 0, 0);
    if (v.outline) keyboard('e', 0, 0);
    if (prism != v.prism) keyboard('p', 0, 0);
    if (tree != v.tree) keyboard('t', 0, 0);
    if (axis != v.axis) keyboard('a', 0, 0);
    keyboard(v.gammacorr ? '1' : '0', 0, 0);
    arrow_to(&ith, v.ith, GLUT_KEY_UP, GLUT_KEY_DOWN, false);
    arrow_to(&iph, v.iph, GLUT_KEY_LEFT, GLUT_KEY_RIGHT, true);
}
