/*
 * Brings the viewer to view v by sending the keys a user would press, toggling prism, tree and
 * axis only where they differ.
 */
#include "app/goto_view.h"

#include <GL/glut.h>

#include "app/keys.h"
#include "app/state.h"

void goto_view(const View& v)
{
    keyboard(v.surface ? 's' : 'w', 0, 0);
    if (prism != v.prism) keyboard('p', 0, 0);
    if (tree != v.tree) keyboard('t', 0, 0);
    if (axis != v.axis) keyboard('a', 0, 0);
    keyboard(v.gammacorr ? '1' : '0', 0, 0);
    while (ith < v.ith) specialkey(GLUT_KEY_UP, 0, 0);
    while (ith > v.ith) specialkey(GLUT_KEY_DOWN, 0, 0);
    // Steps the angle whichever way the gap modulo 360 is at most 180, so iph 350 to 10 (gap 20)
    // takes LEFT.
    while (iph != v.iph)
        specialkey((v.iph - iph + 360) % 360 <= 180 ? GLUT_KEY_LEFT : GLUT_KEY_RIGHT, 0, 0);
}
