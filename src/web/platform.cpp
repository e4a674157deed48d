// The browser's side of the toolkit: what the desktop's main loop does, with
// the page's event loop behind it. hsv.js calls the exported functions; a
// change that installs the idle callback wakes the page, which then runs one
// cycle at its next animation frame. Keys pressed before then are covered by
// that one frame.
#include <GL/glut.h>

#include <cstdint>

#include "app/keys.h"
#include "app/shell.h"
#include "app/state.h"
#include "canvas/canvas.h"
#include "scene/frame.h"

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

// A page cannot close itself; web_key() keeps the quit keys away.
[[noreturn]] void exit(int)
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
// 2 st, 3 ct, 4 sp, 5 cp.
EXPORT("state") double web_state(int i)
{
    const double values[] = {(double)ith, (double)iph, st, ct, sp, cp};
    return i >= 0 && i < 6 ? values[i] : 0.0;
}
