// The browser's side of the toolkit: what the desktop's main loop does, with
// the page's event loop behind it. hsv.js calls the exported functions; a
// change that installs the idle callback wakes the page, which then runs one
// cycle at its next animation frame. Keys pressed before then are covered by
// that one frame. Also the text the page and the program pass each other.
//
// The module's exports by job, each in a file of its own:
//   platform.cpp  the main loop, the frame's pixels, the text buffer
//   view.cpp      keys, the view state, the address's view, marks, read-out
//   band.cpp      the buffer pictures' pixels come through, band by band
//   picture.cpp   a picture read band by band, its shown copy dimmed, zoom
//   camera.cpp    a camera's frames, read as pictures are
//   sets.cpp      the set of pictures and their counts
//   cloud.cpp     which colours are the cloud: the picture on show's or the set's
//   range.cpp     the range, units, tolerance, fits, a slider's move
//   record.cpp    the record of the range the page reads after a change
//   picks.cpp     picks of the object and its background on the picture
//   classes.cpp   the colour classes: the selected one's range is the range
//   code.cpp      the range, or every class, as code to paste
#include <GL/glut.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "controls/shell.h"
#include "canvas/canvas.h"
#include "scene/frame.h"
#include "scene/kept.h"
#include "view/state.h"
#include "web/web.h"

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
    canvas_clear_opaque = true;  // the page shows the picture as it is
    solid_kept = true;           // a new range or mark need not compute the solid again
    view_start();
    init();
    resize(canvas_w, canvas_h);
    ask_frame();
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
        drawn = 1;
    }
    if (idle_callback) page_wake();
    return drawn;
}

EXPORT("pixels") uint8_t* web_pixels()
{
    return &canvas_rgba[0][0][0];
}

// Text between the page and the program, in bytes: a colour, range or name
// the page writes, and the error, label or read-out line the program writes
// back, followed by a zero byte.
static char text[256];

char* text_buffer()
{
    return text;
}

int text_buffer_size()
{
    return (int)sizeof text;
}

EXPORT("text") char* web_text()
{
    return text;
}

EXPORT("text_size") int web_text_size()
{
    return (int)sizeof text;
}

int put_text(const std::string& s)
{
    size_t n = s.size() < sizeof text - 1 ? s.size() : sizeof text - 1;
    memcpy(text, s.data(), n);
    text[n] = 0;
    return (int)n;
}

std::string text_arg(int n)
{
    if (n < 0 || n > (int)sizeof text) n = 0;
    return std::string(text, n);
}

// Text longer than the buffer (code to paste, a classes file), written by
// the program for the page to read at long_text() up to its zero byte.
static std::string long_text;

int put_long_text(const std::string& s)
{
    long_text = s;
    return (int)long_text.size();
}

EXPORT("long_text") const char* web_long_text()
{
    return long_text.c_str();
}
