// The browser's side of the toolkit: what the desktop's main loop does, with
// the page's event loop behind it. hsv.js calls the exported functions; a
// change that installs the idle callback wakes the page, which then runs one
// cycle at its next animation frame. Keys pressed before then are covered by
// that one frame.
#include <GL/glut.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/goto_view.h"
#include "app/keys.h"
#include "app/shell.h"
#include "view/state.h"
#include "canvas/canvas.h"
#include "colour/fit.h"
#include "colour/opencv.h"
#include "colour/separate.h"
#include "colour/colour_text.h"
#include "colour/range.h"
#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "image/image_file.h"
#include "scene/cloud.h"
#include "scene/frame.h"
#include "scene/marks.h"
#include "scene/probe.h"
#include "scene/range_shape.h"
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
    solid_kept = true;           // a new range or mark need not compute the solid again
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
// 9 axes, 10 gamma, 11 outline.
EXPORT("state") double web_state(int i)
{
    const double values[] = {(double)ith,     (double)iph,   st,           ct,
                             sp,              cp,            (double)surface, (double)prism,
                             (double)tree,    (double)axis,  (double)gammacorr, (double)outline};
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
// tilt and turn in degrees. The outline in an address is what --outline is
// on the command line: it binds E even without a picture.
EXPORT("view") void web_view(int surface_on, int prism_on, int tree_on, int axes_on, int gamma_on, int tilt,
                             int turn, int outline_on)
{
    outline_asked = outline_on ? 1 : 0;
    View v;
    v.outline = outline_on;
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
// The browser decodes the picture; the page hands its pixels over once, in
// bands of whole rows, through a buffer of the program's own. The program
// keeps the set of their colours (2 MiB whatever the picture's size) for the
// cloud and their pixel counts, so that a new range costs the picture's
// distinct colours, not a new read. Sets and counts are filled while the ones
// on show stay drawn, so a picture that fails half-way leaves the last good
// view as it was. The page also keeps, in the program, a copy of the picture
// at the size it shows it, which the program dims outside the range.

static const int kBandPixels = 1 << 20;  // the buffer: 4 MiB of RGBA
static uint8_t* band = nullptr;
static ColourSet* sets[2];  // the one on show (cloud_colours, or none yet) and the one being filled
static ColourSet* filling = nullptr;
static ColourTally* tallies[2];  // the counts of the one on show and of the one being filled
static ColourTally* tally = nullptr;
static ColourSet* inside = nullptr;  // the picture's colours in the range
static HsvRange range;
static bool has_range = false;
static Units units = Units::kDegrees;  // of the range written, read and fitted
static std::string picture_name, filling_name;
static int picture_w, picture_h, filling_w, filling_h;
// Whether the frames given (and the one on show) are a camera's; the live
// frame on show and the one being filled, each pixel's RGBA bytes.
static bool live_frames = false, live_shown = false;
static std::vector<uint32_t> live_pixels, live_filling;

// The picture as shown: RGBA copies of shown_w x shown_h pixels, the one on
// show, the one being filled, and the on-show one as the range dims it.
static std::vector<uint8_t> shown[2], shown_dim;
static int shown_on = 0, shown_w = 0, shown_h = 0, filling_shown_w = 0, filling_shown_h = 0;

// The buffer the page writes a band of pixels into, allocated with the sets
// when the first picture comes.
EXPORT("picture_buffer") uint8_t* web_picture_buffer()
{
    if (!band) {
        band = new uint8_t[kBandPixels * 4];
        sets[0] = new ColourSet;
        sets[1] = new ColourSet;
        tallies[0] = new ColourTally;
        tallies[1] = new ColourTally;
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
    tally = filling == sets[0] ? tallies[0] : tallies[1];
    tally->clear();
    live_filling.clear();
    filling_name = name;
    filling_w = width;
    filling_h = height;
    return 1;
}

// The shown copy of the picture being filled, w x h pixels (at most the
// solid's canvas each way): the page writes it at shown_filling() while it
// hands over the rows.
EXPORT("shown_begin") void web_shown_begin(int w, int h)
{
    if (w < 1 || h < 1 || w > canvas_w || h > canvas_h) w = h = 1;
    shown[1 - shown_on].assign(size_t(w) * h * 4, 0);
    filling_shown_w = w;
    filling_shown_h = h;
}

EXPORT("shown_filling") uint8_t* web_shown_filling()
{
    return shown[1 - shown_on].data();
}

// A camera's frames (live 1) come one after
// another, each seen once: gathering per-colour counts (a pass over all 2^24
// of them) would cost more than the frame's own pixels. So a frame fills the
// cloud's set alone, and its pixels are kept (the frame shown, nothing
// more): a range converts the frame's distinct colours and tests each pixel
// against those inside.

EXPORT("picture_live") void web_picture_live(int live)
{
    live_frames = live != 0;
}

// Counts the n pixels (whole rows) at picture_buffer(), leaving them as
// they are.
EXPORT("picture_rows") void web_picture_rows(int n)
{
    if (!filling || n < 0 || n > kBandPixels) return;
    filling->add_row(band, n);
    if (live_frames) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(band);
        live_filling.insert(live_filling.end(), px, px + n);
    } else {
        tally->add_row(band, n);
    }
}

// A live frame's pixels in the range: 'inside' gets its colours in it. The
// colours' values are the cloud's, which its places are then made from.
static uint64_t live_pixels_in()
{
    inside->clear();
    const uint32_t* rgb;
    const double* hsv;
    int n = cloud_colours_hsv(&rgb, &hsv);
    for (int i = 0; i < n; i++)
        if (range.units == Units::kDegrees ? in_range(range, hsv[3 * i], hsv[3 * i + 1], hsv[3 * i + 2])
                                           : colour_in_range(range, rgb[i]))
            inside->insert(rgb[i]);
    uint64_t in = 0;
    for (uint32_t p : live_pixels) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        in += b[3] != 0 && inside->test(uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]);
    }
    return in;
}

// The on-show picture's colours in the range, and the overlay lines that
// give the range and the share of the picture's pixels in it (as the
// snapshot's), without placing the cloud's points again.
static void range_to_picture()
{
    cloud_inside = nullptr;
    cloud_line[2][0] = cloud_line[3][0] = '\0';
    if (!cloud_colours || !has_range) return;
    const ColourTally& t = *(cloud_colours == sets[0] ? tallies[0] : tallies[1]);
    uint64_t in = live_shown ? live_pixels_in() : t.pixels_in(range, inside);
    uint64_t all = live_shown ? cloud_colours->pixels() : t.pixels();
    cloud_inside = inside;
    double share = all ? 100.0 * in / all : 0.0;
    snprintf(cloud_line[2], sizeof cloud_line[2], "range %.5g-%.5g,%.5g-%.5g,%.5g-%.5g%s%s", range.h1, range.h2,
             range.s1, range.s2, range.v1, range.v2, range.units == Units::kDegrees ? "" : " ",
             range.units == Units::kDegrees ? "" : units_name(range.units));
    snprintf(cloud_line[3], sizeof cloud_line[3], "in range: %.1f%% of pixels", share);
}

// Shows the set just filled as the cloud, with its overlay lines. A picture
// just opened (opened 1) switches to wireframe, as W does.
EXPORT("picture_end") void web_picture_end(int opened)
{
    if (!filling) return;
    live_shown = live_frames;
    if (live_shown) {
        live_pixels.swap(live_filling);  // the last frame's room is the next one's
        live_filling.clear();
    } else {
        tally->finish();
        tally->keep_values();  // now, so that a slider's first step costs what the others do
        std::vector<uint32_t>().swap(live_pixels);
        std::vector<uint32_t>().swap(live_filling);
    }
    cloud_colours = filling;
    filling = nullptr;
    picture_name = filling_name;
    picture_w = filling_w;
    picture_h = filling_h;
    describe_cloud(picture_name, picture_w, picture_h, nullptr);
    range_to_picture();
    shown_on = 1 - shown_on;
    if (!live_shown) {  // a camera's next frame fills the other copy again, in the same room
        shown[1 - shown_on].clear();
        shown[1 - shown_on].shrink_to_fit();
    }
    shown_w = filling_shown_w;
    shown_h = filling_shown_h;
    if (opened) keyboard('e', 0, 0);
    changed();
}

// The shown copy of the picture on show, dimmed outside the range: RGBA,
// shown_w x shown_h as given to shown_begin().
EXPORT("shown_pixels") uint8_t* web_shown_pixels()
{
    std::vector<uint8_t>& from = shown[shown_on];
    if (!cloud_inside) return from.data();  // the page only reads it
    shown_dim.resize(from.size());
    dim_outside(from.data(), shown_dim.data(), int(from.size() / 4), *cloud_inside);
    return shown_dim.data();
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

// The mask of the n pixels at picture_buffer(), written over their start:
// one byte a pixel, 255 where its colour is in the range, 0 outside it and
// where it is fully transparent (each byte lands on a pixel already read).
EXPORT("mask_rows") void web_mask_rows(int n)
{
    if (n < 0 || n > kBandPixels || !band) return;
    for (int i = 0; i < n; i++) {
        const uint8_t* p = band + 4 * i;
        uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        band[i] = p[3] != 0 && cloud_inside && cloud_inside->test(rgb) ? 255 : 0;
    }
}

// Sets the range to the first n bytes of text() as H1-H2,S1-S2,V1-V2, or
// clears it (n 0). Returns 1, or 0 with the parser's reason in text() and
// the range unchanged. The solid shows it as a shape, with a picture or
// without; with one, its colours outside are dimmed.
EXPORT("range") int web_range(int n)
{
    if (n < 0 || n > (int)sizeof text) n = 0;
    if (n == 0) {
        has_range = range_shown = false;
    } else {
        HsvRange r;
        std::string error;
        if (!parse_range(std::string(text, n), units, &r, &error)) {
            put_text(error);
            return 0;
        }
        range = r;
        range_shape = range_in_degrees(r);
        has_range = range_shown = true;
    }
    range_to_picture();
    changed();
    return 1;
}

EXPORT("range_set") int web_range_set()
{
    return has_range ? 1 : 0;
}

// The range's ends: 0 h1, 1 h2, 2 s1, 3 s2, 4 v1, 5 v2, in the units.
EXPORT("range_value") double web_range_value(int i)
{
    const double v[] = {range.h1, range.h2, range.s1, range.s2, range.v1, range.v2};
    return has_range && i >= 0 && i < 6 ? v[i] : 0.0;
}

// --- A range fitted to picked colours, and the range as code ---

static HsvTolerance tolerance = {5, 5, 5};

// Sets the tolerance of fit() to the first n bytes of text() as "H,S,V".
// Returns 1, or 0 with the reason in text() and the tolerance unchanged.
EXPORT("tolerance") int web_tolerance(int n)
{
    if (n < 0 || n > (int)sizeof text) n = 0;
    HsvTolerance t;
    std::string error;
    if (!parse_tolerance(std::string(text, n), units, &t, &error)) {
        put_text(error);
        return 0;
    }
    tolerance = t;
    return 1;
}

// Sets the units (0 degrees, 1 opencv, 2 opencv-full) of every range and
// tolerance after it. The range set is converted to the nearest range in
// them that holds every colour it holds, written to text() (empty without a
// range), and the tolerance becomes the units' default. Returns 1, or 2
// where the converted range holds colours the old one did not; 0 for no such
// units.
EXPORT("units") int web_units(int u)
{
    if (u < 0 || u > 2) return 0;
    Units to = u == 1 ? Units::kOpenCv : u == 2 ? Units::kOpenCvFull : Units::kDegrees;
    bool wider = false;
    units = to;
    tolerance = default_tolerance(to);
    if (!has_range) return put_text(""), 1;
    range = convert_range(range, to, &wider);
    range_shape = range_in_degrees(range);
    put_text(range_text(range));
    range_to_picture();
    changed();
    return wider ? 2 : 1;
}

// The units' default tolerance as "H,S,V" in text(); returns its length.
EXPORT("default_tolerance") int web_default_tolerance()
{
    HsvTolerance t = default_tolerance(units);
    char line[64];
    snprintf(line, sizeof line, "%g,%g,%g", t.h, t.s, t.v);
    return put_text(line);
}

// The range that holds the n colours (0xRRGGBB, 32 bits each) at
// picture_buffer(), widened by the tolerance, as --range text in text();
// returns its length (0: no colours).
EXPORT("fit") int web_fit(int n)
{
    if (n < 1 || n > kBandPixels || !band) return 0;
    return put_text(range_text(fit_range(reinterpret_cast<const uint32_t*>(band), size_t(n), tolerance, units)));
}

// The range that best tells the object's picked pixels from the
// background's. At picture_buffer(), n picked colours of three 32-bit words
// each: 0xRRGGBB, how many object pixels have it, how many background
// pixels. Writes "RANGE\nprecision P% recall R%\nNOTE" to text(), NOTE
// empty unless the search stopped at its limit, and returns 1, or
// 2 where nothing separates them better than the range fitted to the
// object's colours (widened by the tolerance), which is then the one
// written; 0 with the reason in text() where no pixel is the object's.
EXPORT("separate") int web_separate(int n)
{
    if (n < 1 || n > kBandPixels / 3 || !band) return put_text("no colours picked"), 0;
    std::vector<PickedColour> picks(n);
    const uint32_t* w = reinterpret_cast<const uint32_t*>(band);
    bool object = false;
    for (int i = 0; i < n; i++) {
        picks[i] = {w[3 * i] & 0xffffff, w[3 * i + 1], w[3 * i + 2]};
        object = object || picks[i].object > 0;
    }
    if (!object) return put_text("pick the object first: no picked pixel is the object's"), 0;
    Separation s = separate(picks.data(), picks.size(), tolerance, units);
    put_text(s.text + "\n" + figures_text(s.figures) + "\n" + search_note(s));
    return s.separates ? 1 : 2;
}

// "precision P% recall R%" of picked pixels, as separate() writes it, into
// text(); returns its length.
EXPORT("figures") int web_figures(int object_in, int object_out, int background_in, int background_out)
{
    auto count = [](int n) { return uint64_t(n < 0 ? 0 : n); };
    return put_text(figures_text({count(object_in), count(object_out), count(background_in), count(background_out)}));
}

// Whether the picture's colour 0xRRGGBB is in the range set (0: no range).
EXPORT("colour_in_range") int web_colour_in_range(int rgb)
{
    return cloud_inside && cloud_inside->test(uint32_t(rgb) & 0xffffff) ? 1 : 0;
}

static Bounds8 boxes[2];
static int nboxes = 0;

// The range as cv2.inRange's bounds: returns the number of boxes (0: no
// range); opencv_bound(b, k) is then box b's lower H, S, V (k 0..2) and
// upper H, S, V (k 3..5).
EXPORT("opencv_boxes") int web_opencv_boxes()
{
    nboxes = has_range ? opencv_bounds(range, boxes) : 0;
    return nboxes;
}

EXPORT("opencv_bound") int web_opencv_bound(int b, int k)
{
    if (b < 0 || b >= nboxes || k < 0 || k >= 6) return 0;
    return k < 3 ? boxes[b].lo[k] : boxes[b].hi[k - 3];
}
