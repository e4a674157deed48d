// Writes trig_table.inc: the sine and cosine that the native program stores
// for every tilt and turn, reached through its own key functions and computed
// by the native C library. Built and run on the build machine.
#include <GL/glut.h>

#include <cstdio>

#include "controls/keys.h"
#include "view/state.h"
#include "scene/overlay.h"
#include "web/trig.h"

// keys.cpp asks for a redisplay through these, ends a read-out that is
// never shown here and asks whether E does anything; nothing is drawn.
void ask_frame() {}
int readout_shown = 0;
bool outline_bound() { return false; }

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: trig_gen OUTPUT\n");
        return 2;
    }
    double sine[trig_degrees_count], cosine[trig_degrees_count];
    view_start();
    for (int n = 0; n < trig_degrees_count; n++) {  // turns 1..359, then round to 0
        specialkey(GLUT_KEY_LEFT, 0, 0);
        sine[iph] = sp;
        cosine[iph] = cp;
    }
    // The tilts take the same function of the same angles; make sure.
    auto same = [&] { return st == sine[ith] && ct == cosine[ith]; };
    bool ok = true;
    while (ith < 180) {
        specialkey(GLUT_KEY_UP, 0, 0);
        ok = ok && same();
    }
    while (ith > 0) {
        specialkey(GLUT_KEY_DOWN, 0, 0);
        ok = ok && same();
    }
    if (!ok) {
        fprintf(stderr, "trig_gen: a tilt stores a sine or cosine the turn of the same angle does not\n");
        return 1;
    }

    FILE* f = fopen(argv[1], "w");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    fprintf(f, "// Made by trig_gen from the native program's sin and cos. Do not edit.\n");
    const char* names[] = {"trig_sin_table", "trig_cos_table"};
    const double* tables[] = {sine, cosine};
    for (int t = 0; t < 2; t++) {
        fprintf(f, "static const double %s[%d] = {\n", names[t], trig_degrees_count);
        for (int n = 0; n < trig_degrees_count; n++) fprintf(f, "    %a,\n", tables[t][n]);
        fprintf(f, "};\n");
    }
    return fclose(f) == 0 ? 0 : 1;
}
