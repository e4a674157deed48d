/*
 * Handles key presses: each press first clears any read-out, then changes one view flag or angle.
 * A frame is asked for only when something changed. Left and right wrap the turn through 0..359,
 * and up and down stop the tilt at 0 and 180.
 */
#include "controls/keys.h"

#include <cmath>
#include <cstdlib>

#include <GL/glut.h>

#include "controls/shell.h"
#include "view/state.h"
#include "scene/overlay.h"
#include "scene/readout.h"

// Any key ends a read-out: the next frame leaves its line out.
static void end_readout()
{
    if (readout_shown == 0) return;
    readout_shown = 0;
    ask_frame();
}

void keyboard(unsigned char key, int, int)
{
    end_readout();
    switch (key) {
    case 27:
    case 'Q':
    case 'q':
        exit(0);
    case 'W':
    case 'w':
        if (surface == 0 && outline == 0) return;
        surface = 0;
        outline = 0;
        break;
    case 'S':
    case 's':
        if (surface == 1 && outline == 0) return;
        surface = 1;
        outline = 0;
        break;
    case 'E':
    case 'e':
        // E does nothing unless outline_bound() allows it, and a later W or S clears the outline
        // again.
        if (!outline_bound() || outline == 1) return;
        outline = 1;
        break;
    case 'P':
    case 'p':
        prism = prism == 0 ? 1 : 0;
        break;
    case 'T':
    case 't':
        tree = tree == 0 ? 1 : 0;
        break;
    case 'A':
    case 'a':
        axis = axis == 0 ? 1 : 0;
        break;
    case '1':
        if (gammacorr == 1) return;
        gammacorr = 1;
        break;
    case '0':
        if (gammacorr == 0) return;
        gammacorr = 0;
        break;
    default:
        return;
    }
    ask_frame();
}

void specialkey(int key, int, int)
{
    end_readout();
    switch (key) {
    case GLUT_KEY_LEFT:
    case GLUT_KEY_RIGHT: {
        int n = key == GLUT_KEY_LEFT ? iph + 1 : iph - 1;
        // Wraps the turn: 359 plus one becomes 0 (359 - 359), and 0 minus one becomes 359.
        if (n > 359) n = iph - 359;
        if (n < 0) n = iph + 359;
        iph = n;
        // Recomputes ph and its cosine and sine together with iph, so the four values never fall
        // out of step.
        ph = deg2rad(iph);
        cp = cos(ph);
        sp = sin(ph);
        break;
    }
    case GLUT_KEY_UP:
    case GLUT_KEY_DOWN:
        if (key == GLUT_KEY_UP) {
            // At 180 the press returns early and asks for no frame.
            if (ith > 179) return;
            ith = ith + 1;
        } else {
            if (ith <= 0) return;
            ith = ith - 1;
        }
        th = deg2rad(ith);
        ct = cos(th);
        st = sin(th);
        break;
    default:
        return;
    }
    ask_frame();
}
