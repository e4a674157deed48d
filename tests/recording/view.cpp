/*
 * Drives the viewer into a given View for tests. parse_view and to_string convert between a View
 * and its key=value text. apply sets the start-up flags and replays keys through goto_view. render
 * wraps apply with the viewer's init, resize and display, so one frame lands on the canvas.
 */
#include "recording/view.h"

#include <sstream>

#include <GL/glut.h>

#include "controls/keys.h"
#include "controls/shell.h"
#include "view/state.h"
#include "recording/canvas.h"
#include "scene/frame.h"

namespace canvas {

void apply(const View& v)
{
    surface = 1;
    prism = 0;
    tree = 0;
    axis = 0;
    gammacorr = 0;
    outline = 0;
    view_start();
    goto_view(v);
    st.calls.clear();
}

bool parse_view(const std::string& text, View* v)
{
    std::string t = text;
    // Commas become blanks, so "prism=1,ith=90" splits into two items.
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    std::string item;
    while (in >> item) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        std::string key = item.substr(0, eq);
        int value;
        try {
            value = std::stoi(item.substr(eq + 1));
        } catch (...) {
            return false;
        }
        int* field = key == "surface" ? &v->surface : key == "prism" ? &v->prism
                   : key == "tree" ? &v->tree : key == "axis" ? &v->axis
                   : key == "gammacorr" ? &v->gammacorr : key == "outline" ? &v->outline
                   : key == "ith" ? &v->ith
                   : key == "iph" ? &v->iph : nullptr;
        if (!field) return false;
        bool flag = field != &v->ith && field != &v->iph;
        // Flags accept only 0 or 1. Items before a rejected one are already written to *v, and
        // fields not named keep whatever *v held.
        if (flag && (value < 0 || value > 1)) return false;
        if (field == &v->ith && (value < 0 || value > 180)) return false;
        if (field == &v->iph && (value < 0 || value > 359)) return false;
        *field = value;
    }
    return true;
}

std::string to_string(const View& v)
{
    std::ostringstream o;
    o << "surface=" << v.surface << " prism=" << v.prism << " tree=" << v.tree
      << " axis=" << v.axis << " gammacorr=" << v.gammacorr << " ith=" << v.ith
      << " iph=" << v.iph;
    // outline is written only when set, so "outline=0" never appears.
    if (v.outline) o << " outline=1";
    return o.str();
}

void render(const View& v)
{
    init();
    resize(W, H);
    apply(v);
    display();
}

}  // namespace canvas
