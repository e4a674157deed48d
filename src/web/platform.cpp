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
#include "colour/range.h"
#include "image/colour_set.h"
#include "image/image_file.h"
#include "scene/cloud.h"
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
    canvas_clear_opaque = true;  // the page shows the picture as it is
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

// --- A picture's colours as a cloud ---
//
// The browser decodes the picture; the page hands its pixels over in bands
// of whole rows, through a buffer of the program's own, and the program
// keeps only the set of their colours (2 MiB whatever the picture's size).
// A set is filled while the one on show stays drawn, so a picture that
// fails half-way leaves the last good view as it was. Counting the share of
// pixels in a new range needs every pixel again: the page keeps the decoded
// picture and feeds it again after range(), as for a new picture, with the
// same begin, rows and end.

static const int kBandPixels = 1 << 20;  // the buffer: 4 MiB of RGBA
static uint8_t* band = nullptr;
static ColourSet* sets[2];  // the one on show (cloud_colours, or none yet) and the one being filled
static ColourSet* filling = nullptr;
static ColourSet* inside = nullptr;  // the colours of the range
static bool inside_ready = false;
static HsvRange range;
static bool has_range = false;
static std::string picture_name, filling_name;
static int picture_w, picture_h, filling_w, filling_h;

// The buffer the page writes a band of pixels into, allocated with the sets
// when the first picture comes.
EXPORT("picture_buffer") uint8_t* web_picture_buffer()
{
    if (!band) {
        band = new uint8_t[kBandPixels * 4];
        sets[0] = new ColourSet;
        sets[1] = new ColourSet;
        inside = new ColourSet;
    }
    return band;
}

EXPORT("picture_buffer_pixels") int web_picture_buffer_pixels()
{
    return kBandPixels;
}

// Whether a picture of width x height pixels can be read; if not, the reason
// in text(). The page asks before it lets the browser decode the picture.
EXPORT("picture_fits") int web_picture_fits(int width, int height)
{
    if (width < 1 || height < 1) {
        put_text("the picture has no pixels");
        return 0;
    }
    if (uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
        put_text(std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is more than the limit of 2^30 pixels");
        return 0;
    }
    if (width > kBandPixels) {
        put_text(std::to_string(width) + " pixels wide is more than the limit of " + std::to_string(kBandPixels));
        return 0;
    }
    return 1;
}

// Starts filling a set with the picture named by the first n bytes of
// text(), width x height pixels. Returns 1, or 0 with the reason in text().
EXPORT("picture_begin") int web_picture_begin(int n, int width, int height)
{
    if (n < 0 || n > (int)sizeof text) n = 0;
    std::string name(text, n);
    if (!web_picture_fits(width, height)) return 0;
    web_picture_buffer();
    filling = sets[0] == cloud_colours ? sets[1] : sets[0];
    filling->clear();
    if (has_range && !inside_ready) {
        range_colours(range, inside);
        inside_ready = true;
    }
    filling_name = name;
    filling_w = width;
    filling_h = height;
    return 1;
}

// Adds the n pixels (whole rows) at picture_buffer(). With a range, those
// outside it are then dimmed in the buffer, as the picture is shown beside
// the solid; fully transparent pixels stay as they are.
EXPORT("picture_rows") void web_picture_rows(int n)
{
    if (!filling || n < 0 || n > kBandPixels) return;
    if (!has_range) {
        filling->add_row(band, n);
        return;
    }
    filling->add_row(band, n, *inside);
    dim_outside(band, band, n, *inside);
}

// Shows the set just filled as the cloud, with its overlay lines. A picture
// just opened (opened 1) switches to wireframe, as W does; one fed again
// for a new range keeps the view.
EXPORT("picture_end") void web_picture_end(int opened)
{
    if (!filling) return;
    cloud_colours = filling;
    cloud_inside = has_range ? inside : nullptr;
    filling = nullptr;
    picture_name = filling_name;
    picture_w = filling_w;
    picture_h = filling_h;
    describe_cloud(picture_name, picture_w, picture_h, has_range ? &range : nullptr);
    if (opened) keyboard('w', 0, 0);
    changed();
}

// No picture: the solid alone.
EXPORT("picture_close") void web_picture_close()
{
    if (!cloud_colours) return;
    cloud_colours = nullptr;
    cloud_inside = nullptr;
    filling = nullptr;
    changed();
}

// Overlay line i of the picture shown into text(); returns its length (0:
// no picture, or no such line).
EXPORT("picture_line") int web_picture_line(int i)
{
    return cloud_colours && i >= 0 && i < 4 ? put_text(cloud_line[i]) : 0;
}

// Sets the range to the first n bytes of text() as H1-H2,S1-S2,V1-V2, or
// clears it (n 0). Returns 1, or 0 with the parser's reason in text() and
// the range unchanged. With a picture shown, the page then feeds its pixels
// again (begin, rows, end with opened 0) for the share and the dimmed copy.
EXPORT("range") int web_range(int n)
{
    if (n < 0 || n > (int)sizeof text) n = 0;
    if (n == 0) {
        has_range = false;
        return 1;
    }
    HsvRange r;
    std::string error;
    if (!parse_range(std::string(text, n), &r, &error)) {
        put_text(error);
        return 0;
    }
    range = r;
    has_range = true;
    inside_ready = false;
    return 1;
}
