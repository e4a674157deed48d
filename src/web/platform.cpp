// The browser's side of the toolkit: what the desktop's main loop does, with
// the page's event loop behind it. hsv.js calls the exported functions; a
// change that installs the idle callback wakes the page, which then runs one
// cycle at its next animation frame. Keys pressed before then are covered by
// that one frame.
#include <GL/glut.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/goto_view.h"
#include "app/keys.h"
#include "app/shell.h"
#include "app/state.h"
#include "canvas/canvas.h"
#include "scene/frame.h"
#include "scene/marks.h"
#include "scene/probe.h"
#include "scene/readout.h"

#define EXPORT(name) extern "C" __attribute__((export_name(name)))

// Asks the page for one cycle at its next animation frame (once, however often).
extern "C" __attribute__((import_module("env"), import_name("wake"))) void page_wake();

static void (*idle_callback)() = nullptr;
static bool redisplay = false;

extern "C" {

void glutIdleFunc(void (*f)())
{
    idle_callback = f;
    if (f) page_wake();
}

void glutPostRedisplay()
{
    redisplay = true;
}

// A page cannot close itself; web_key() keeps the quit keys away. (The C
// library's declaration, seen first, says whether it returns.)
void exit(int)
{
    __builtin_trap();
}

}  // extern "C"

// The desktop's start-up, less the window: the first frame is pending.
EXPORT("start") void web_start()
{
    view_start();
    init();
    resize(canvas_w, canvas_h);
    glutIdleFunc(idle);
}

// A character typed on the page. Esc and Q quit on the desktop; here they do
// nothing, as does anything outside the 8-bit character set.
EXPORT("key") void web_key(int c)
{
    if (c < 0 || c > 255 || c == 27 || c == 'q' || c == 'Q') return;
    keyboard((unsigned char)c, 0, 0);
}

EXPORT("special") void web_special(int key)
{
    specialkey(key, 0, 0);
}

// One turn of the main loop: the idle callback, then the redisplay it asked
// for. Returns 1 if a frame was drawn; the picture is then at web_pixels(),
// opaque, 800 x 600 RGBA from the top-left corner.
EXPORT("cycle") int web_cycle()
{
    if (idle_callback) idle_callback();
    int drawn = 0;
    if (redisplay) {
        redisplay = false;
        display();
        uint8_t* p = &canvas_rgba[0][0][0];
        for (int i = 0; i < canvas_w * canvas_h; i++) p[4 * i + 3] = 255;
        drawn = 1;
    }
    if (idle_callback) page_wake();
    return drawn;
}

EXPORT("pixels") uint8_t* web_pixels()
{
    return &canvas_rgba[0][0][0];
}

// The view state as the key functions left it: 0 tilt, 1 turn (degrees),
// 2 st, 3 ct, 4 sp, 5 cp, then the mode flags: 6 surface, 7 prism, 8 tree,
// 9 axes, 10 gamma.
EXPORT("state") double web_state(int i)
{
    const double values[] = {(double)ith, (double)iph, st, ct, sp, cp,
                             (double)surface, (double)prism, (double)tree, (double)axis, (double)gammacorr};
    return i >= 0 && i < (int)(sizeof values / sizeof values[0]) ? values[i] : 0.0;
}

// Text between the page and the program, in bytes: a colour the page writes
// for web_mark(), and the error, label or read-out line the program writes
// back, followed by a zero byte.
static char text[256];

EXPORT("text") char* web_text()
{
    return text;
}

EXPORT("text_size") int web_text_size()
{
    return (int)sizeof text;
}

static int put_text(const std::string& s)
{
    size_t n = s.size() < sizeof text - 1 ? s.size() : sizeof text - 1;
    memcpy(text, s.data(), n);
    text[n] = 0;
    return (int)n;
}

// Views and marks change the picture: the next animation frame draws it.
static void changed()
{
    glutIdleFunc(idle);
}

// Marks the colour named by the first n bytes of text(). Returns 1, or 0
// with the one-line reason in text().
EXPORT("mark") int web_mark(int n)
{
    if (n < 0 || n > (int)sizeof text) n = 0;
    std::string error;
    if (!add_mark(std::string(text, n), &error)) {
        put_text(error);
        return 0;
    }
    changed();
    return 1;
}

EXPORT("unmark") void web_unmark(int i)
{
    if (i < 0 || i >= nmarks) return;
    remove_mark(i);
    changed();
}

EXPORT("marks") int web_marks()
{
    return nmarks;
}

// Writes mark i's label into text() and returns its length (0: no such mark).
EXPORT("mark_label") int web_mark_label(int i)
{
    return i >= 0 && i < nmarks ? put_text(marks[i].label) : 0;
}

// Reaches a view by the keys, as an address names it: the flags 0 or 1, the
// tilt and turn in degrees.
EXPORT("view") void web_view(int surface_on, int prism_on, int tree_on, int axes_on, int gamma_on, int tilt,
                             int turn)
{
    View v;
    v.surface = surface_on;
    v.prism = prism_on;
    v.tree = tree_on;
    v.axis = axes_on;
    v.gammacorr = gamma_on;
    v.ith = tilt;
    v.iph = turn;
    goto_view(v);
    changed();
}

// The read-out of pixel (x, y) of the picture, from its top-left corner:
// writes the line into text() (Latin-1) and returns its length, or 0 where
// the background shows. Draws nothing.
EXPORT("probe") int web_probe(int x, int y)
{
    Probe p;
    if (!probe_pixel(x, y, &p)) return 0;
    int n = readout_text(p, text, (int)sizeof text);
    return n < (int)sizeof text ? n : (int)sizeof text - 1;
}
