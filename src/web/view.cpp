// The view: the keys, the view state the page's address follows, a view
// reached from the address, the marked colours and the read-out of a pixel.
#include <cstdint>
#include <string>

#include "controls/goto_view.h"
#include "controls/keys.h"
#include "controls/shell.h"
#include "scene/marks.h"
#include "scene/probe.h"
#include "scene/readout.h"
#include "view/state.h"
#include "web/web.h"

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

// Where the view's whole numbers lie, for the page to read them as they
// change without a call each: the tilt, the turn (degrees), then the flags
// surface, prism, tree, axes, gamma and outline (0 or 1), each an int.
EXPORT("view_places") const int* const* web_view_places()
{
    static const int* const places[] = {&ith, &iph, &surface, &prism, &tree, &axis, &gammacorr, &outline};
    return places;
}

// Marks the colour named by the first n bytes of text(). Returns 1, or 0
// with the one-line reason in text().
EXPORT("mark") int web_mark(int n)
{
    std::string error;
    if (!add_mark(text_arg(n), &error)) {
        put_text(error);
        return 0;
    }
    ask_frame();
    return 1;
}

EXPORT("unmark") void web_unmark(int i)
{
    if (i < 0 || i >= nmarks) return;
    remove_mark(i);
    ask_frame();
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
    ask_frame();
}

// The read-out of pixel (x, y) of the picture, from its top-left corner:
// writes the line into text() (Latin-1) and returns its length, or 0 where
// the background shows. Draws nothing.
EXPORT("probe") int web_probe(int x, int y)
{
    Probe p;
    if (!probe_pixel(x, y, &p)) return 0;
    int n = readout_text(p, text_buffer(), text_buffer_size());
    return n < text_buffer_size() ? n : text_buffer_size() - 1;
}
