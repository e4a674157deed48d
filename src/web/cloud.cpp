// Which colours are the cloud: the picture on show's (picture.cpp), or
// every picture's of the set at once (sets.cpp), and of those the ones
// inside the range set, with the overlay lines that say so. This file alone
// writes the cloud's colours, its colours inside the range and its lines;
// the pictures read and the set stand beneath it, each asked for its own
// colours and counts, neither calling the other nor this file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/keys.h"
#include "controls/shell.h"
#include "image/colour_set.h"
#include "scene/cloud.h"
#include "web/web.h"

// The cloud shows every picture's colours (all_on) or the picture on
// show's. Every picture's colours, made anew whenever the set changed
// (all_made_at: the set's serial then), and those inside the range.
static bool all_on = false;
static ColourSet *all_colours = nullptr, *all_inside = nullptr;
static uint64_t all_made_at = 0;
static bool all_made = false;

// The pixels of the picture on show inside the range set, where it was
// counted for that range (null otherwise): the set's share of that picture
// is then the same count.
static const uint64_t* shown_count(uint64_t* in)
{
    return page_range.set && picture_counted(page_range.range, in) ? in : nullptr;
}

// Where every picture's colours are the cloud, makes it theirs (anew where
// the set changed) with its overlay lines, the range r's (null: none), and
// returns true; otherwise false, the cloud as it was.
static bool set_cloud(const HsvRange* r)
{
    if (!all_on || set_size() == 0) return false;
    if (!all_colours) {
        all_colours = new ColourSet;
        all_inside = new ColourSet;
    }
    const uint64_t pixels = set_pixels();
    if (!all_made || all_made_at != set_serial() || cloud_colours != all_colours) {
        set_colours(all_colours);
        all_made = true;
        all_made_at = set_serial();
        cloud_colours = all_colours;
        const size_t n = set_size();
        std::string name = std::to_string(n) + (n == 1 ? " picture" : " pictures");
        describe_cloud(name, 0, 0, nullptr);
        snprintf(cloud_line[1], sizeof cloud_line[1], "%llu pixels, %u colours", (unsigned long long)pixels,
                 all_colours->count());
    }
    cloud_inside = nullptr;
    if (!r) return describe_range(nullptr, 0.0), true;
    uint64_t count = 0;
    const uint64_t in = set_all_in(*r, picture_counted(*r, &count) ? &count : nullptr, all_inside);
    cloud_inside = all_inside;
    describe_range(r, pixels ? 100.0 * in / pixels : 0.0);
    return true;
}

void range_to_cloud()
{
    picture_uncount();
    cloud_inside = nullptr;
    PictureOnShow p;
    if (!picture_on_show(&p)) return describe_range(nullptr, 0.0);
    if (set_cloud(page_range.set ? &page_range.range : nullptr)) return;
    if (!page_range.set) return describe_range(nullptr, 0.0);
    const HsvRange& r = page_range.range;
    uint64_t in = 0, all = 0;
    cloud_inside = picture_count(r, &in, &all);
    describe_range(&r, all ? 100.0 * in / all : 0.0);
}

// The cloud made anew: the picture on show's colours, or the set's.
static void show_cloud()
{
    PictureOnShow p;
    if (!picture_on_show(&p)) return;
    if (cloud_colours != p.colours) cloud_colours = nullptr;
    if (!set_cloud(page_range.set ? &page_range.range : nullptr)) {
        cloud_colours = p.colours;
        describe_cloud(*p.name, p.width, p.height, nullptr);
        range_to_cloud();
    }
    ask_frame();
}

// Shows the picture just filled as the cloud, with its overlay lines. A
// picture just opened (opened 1) switches to wireframe, as W does.
EXPORT("picture_end") void web_picture_end(int opened)
{
    if (!picture_finish()) return;
    show_cloud();
    if (opened) keyboard('e', 0, 0);
    fill_classes();  // each class's share of it
    ask_frame();
}

// No picture: the solid alone.
EXPORT("picture_close") void web_picture_close()
{
    PictureOnShow p;
    if (!picture_on_show(&p)) return;
    picture_close();
    cloud_colours = nullptr;
    cloud_inside = nullptr;
    fill_classes();
    ask_frame();
}

// Overlay line i of the picture on show into text(); returns its length (0:
// no picture, or no such line).
EXPORT("picture_line") int web_picture_line(int i)
{
    PictureOnShow p;
    return picture_on_show(&p) && i >= 0 && i < 4 ? put_text(cloud_line[i]) : 0;
}

// The cloud shows every picture's colours (on 1) or the picture on show's.
EXPORT("cloud_all") void web_cloud_all(int on)
{
    all_on = on != 0;
    show_cloud();
}

// The picture on show (not a camera's frame) joins the set. Returns its
// key, or 0 where there is none to keep.
EXPORT("set_keep") int web_set_keep()
{
    PictureOnShow p;
    if (!picture_on_show(&p) || !p.tally) return 0;
    return set_add(*p.name, p.width, p.height, *p.tally);
}

std::string cloud_share_text(int key)
{
    uint64_t in = 0;
    return set_share_text(key, shown_count(&in));
}

// "N of M pixels inside (P%)" of the picture with this key and the range
// set, into text(); returns its length (0: no range, or no such picture).
EXPORT("set_share") int web_set_share(int key)
{
    return put_text(cloud_share_text(key));
}

// The same of every picture of the set together.
EXPORT("set_share_all") int web_set_share_all()
{
    uint64_t in = 0;
    return put_text(set_share_all_text(shown_count(&in)));
}
