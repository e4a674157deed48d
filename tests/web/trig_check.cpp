// The web build's sines and cosines against the native program's: every tilt
// (0..180) and every turn (0..359), reached with the native build's own key
// functions and C library, must store exactly the sine and cosine that the
// web build's sin and cos (src/web/trig.cpp) return for that angle.
// Writes the native values to OUT.json for the browser test, which compares
// them with what the wasm module stores.
// Exit status: 0 all equal, 1 some differ, 2 bad command line or OUT.json not written.
#include <GL/glut.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/keys.h"
#include "view/state.h"
#include "trig_table.inc"
#include "web/trig.h"

static std::string hex(double v)
{
    uint64_t u;
    memcpy(&u, &v, sizeof u);
    char buf[20];
    snprintf(buf, sizeof buf, "%016llx", (unsigned long long)u);
    return buf;
}

static int differ = 0;

// The stored pair for an angle, checked against the web build's answer.
static std::string checked(const char* what, int degrees, double angle, double s, double c)
{
    int n = trig_degrees(angle);
    if (n < 0 || hex(trig_sin_table[n]) != hex(s) || hex(trig_cos_table[n]) != hex(c)) {
        fprintf(stderr, "trig-check: %s %d: native sin %s cos %s, web build %s\n", what, degrees,
                hex(s).c_str(), hex(c).c_str(),
                n < 0 ? "has no entry" : (hex(trig_sin_table[n]) + " " + hex(trig_cos_table[n])).c_str());
        differ++;
    }
    return "\"" + hex(s) + " " + hex(c) + "\"";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: trig-check OUT.json\n");
        return 2;
    }
    std::string tilts, turns;
    view_start();
    while (ith > 0) specialkey(GLUT_KEY_DOWN, 0, 0);
    for (;;) {
        tilts += (ith ? ", " : "") + checked("tilt", ith, th, st, ct);
        if (ith == 180) break;
        specialkey(GLUT_KEY_UP, 0, 0);
    }
    std::string turn[360];
    for (int i = 0; i < 360; i++) {  // 1..359, then round to 0
        specialkey(GLUT_KEY_LEFT, 0, 0);
        turn[iph] = checked("turn", iph, ph, sp, cp);
    }
    for (int i = 0; i < 360; i++) turns += (i ? ", " : "") + turn[i];

    FILE* f = fopen(argv[1], "w");
    if (!f || fprintf(f, "{\"tilt\": [%s],\n \"turn\": [%s]}\n", tilts.c_str(), turns.c_str()) < 0 ||
        fclose(f) != 0) {
        fprintf(stderr, "trig-check: cannot write %s\n", argv[1]);
        return 2;
    }
    printf("trig-check: 181 tilts and 360 turns, %d differ from the native program\n", differ);
    return differ ? 1 : 0;
}
