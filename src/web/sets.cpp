// The set of pictures the page keeps: of each, what its list item and the
// cloud of them all need, not its pixels (a picture is read again from its
// file to be shown): its name and size and its distinct colours with their
// pixel counts. Each picture's share of pixels inside the range, as
// hsv-range RANGE PICTURE counts it, and of all of them together; and the
// cloud of every picture's colours at once.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "scene/cloud.h"
#include "web/web.h"

struct SetPicture {
    int key;
    std::string name;
    int w, h;
    std::vector<uint32_t> rgb, count;  // its distinct colours 0xRRGGBB, increasing, and their pixels
    uint64_t pixels;
    // The last share counted: the range it was counted for and the pixels inside.
    bool counted = false;
    HsvRange counted_for;
    uint64_t in = 0;
};

static std::vector<SetPicture> pictures;
static int next_key = 1;
static int shown_key = 0;  // the picture on show's key (0: one outside the set)
static bool all_on = false, all_made = false;
static ColourSet *all_colours = nullptr, *all_inside = nullptr;

static SetPicture* find(int key)
{
    for (SetPicture& p : pictures)
        if (p.key == key) return &p;
    return nullptr;
}

// The picture's pixels inside r: for the picture on show, as it counted
// them for the range; for the others each colour tested (kept until the
// range changes).
static uint64_t pixels_in(SetPicture& p, const HsvRange& r)
{
    if (p.counted && same_range(p.counted_for, r)) return p.in;
    uint64_t in = 0;
    if (p.key != shown_key || !shown_pixels_in(r, &in))
        for (size_t i = 0; i < p.rgb.size(); i++)
            if (colour_in_range(r, p.rgb[i])) in += p.count[i];
    p.counted = true;
    p.counted_for = r;
    p.in = in;
    return in;
}

// The picture on show (not a camera's frame) joins the set. Returns its
// key, or 0 where there is none to keep.
EXPORT("set_keep") int web_set_keep()
{
    ShownPicture s;
    if (!shown_picture(&s) || !s.tally) return 0;
    SetPicture p;
    p.key = next_key++;
    p.name = *s.name;
    p.w = s.width;
    p.h = s.height;
    p.rgb.assign(s.tally->rgb(), s.tally->rgb() + s.tally->size());
    p.count.assign(s.tally->count(), s.tally->count() + s.tally->size());
    p.pixels = s.tally->pixels();
    pictures.push_back(std::move(p));
    shown_key = pictures.back().key;
    all_made = false;
    return shown_key;
}

// A picture that joins the set without being shown (a camera's or a
// video's frame): its name is the first n bytes of text(), its rows come
// through picture_buffer() as a picture's do, and set_end() returns its key.
static ColourTally* joining = nullptr;
static SetPicture incoming;

EXPORT("set_begin") int web_set_begin(int n, int width, int height)
{
    std::string name = text_arg(n);
    if (!width_height_fit(width, height)) return 0;
    band_buffer();
    if (!joining) joining = new ColourTally;
    joining->clear();
    incoming = SetPicture();
    incoming.name = name;
    incoming.w = width;
    incoming.h = height;
    return 1;
}

EXPORT("set_rows") void web_set_rows(int n)
{
    if (joining && n >= 0 && n <= kBandPixels) joining->add_row(band_buffer(), n);
}

EXPORT("set_end") int web_set_end()
{
    if (!joining) return 0;
    joining->finish();
    SetPicture& p = incoming;
    p.key = next_key++;
    p.rgb.assign(joining->rgb(), joining->rgb() + joining->size());
    p.count.assign(joining->count(), joining->count() + joining->size());
    p.pixels = joining->pixels();
    pictures.push_back(std::move(p));
    all_made = false;
    return pictures.back().key;
}

// The picture shown is the set's picture with this key (0: one outside it).
EXPORT("set_shown") void web_set_shown(int key)
{
    shown_key = find(key) ? key : 0;
}

EXPORT("set_remove") void web_set_remove(int key)
{
    for (size_t i = 0; i < pictures.size(); i++)
        if (pictures[i].key == key) {
            pictures.erase(pictures.begin() + i);
            all_made = false;
            break;
        }
    if (shown_key == key) shown_key = 0;
}

EXPORT("set_clear") void web_set_clear()
{
    pictures.clear();
    all_made = false;
    shown_key = 0;
}

static std::string share_text(uint64_t in, uint64_t all)
{
    char line[100];
    snprintf(line, sizeof line, "%llu of %llu pixels inside (%.1f%%)", (unsigned long long)in,
             (unsigned long long)all, all ? 100.0 * double(in) / double(all) : 0.0);
    return line;
}

int set_shown_key()
{
    return shown_key;
}

// "N of M pixels inside (P%)" of the picture with this key and the range
// set ("" without a range, or without such a picture).
std::string set_share_text(int key)
{
    SetPicture* p = find(key);
    if (!p || !page_range.set) return "";
    return share_text(pixels_in(*p, page_range.range), p->pixels);
}

// The same into text(); returns its length.
EXPORT("set_share") int web_set_share(int key)
{
    return put_text(set_share_text(key));
}

// The same of every picture of the set together.
EXPORT("set_share_all") int web_set_share_all()
{
    if (pictures.empty() || !page_range.set) return put_text(""), 0;
    uint64_t in = 0, all = 0;
    for (SetPicture& p : pictures) {
        in += pixels_in(p, page_range.range);
        all += p.pixels;
    }
    return put_text(share_text(in, all));
}

// The cloud shows every picture's colours (on 1) or the picture on show's.
EXPORT("cloud_all") void web_cloud_all(int on)
{
    all_on = on != 0;
    show_cloud();
}

bool set_cloud(const HsvRange* r)
{
    if (!all_on || pictures.empty()) return false;
    if (!all_colours) {
        all_colours = new ColourSet;
        all_inside = new ColourSet;
    }
    uint64_t pixels = 0;
    for (const SetPicture& p : pictures) pixels += p.pixels;
    if (!all_made || cloud_colours != all_colours) {
        all_colours->clear();
        for (const SetPicture& p : pictures)
            for (uint32_t c : p.rgb) all_colours->insert(c);
        all_made = true;
        cloud_colours = all_colours;
        std::string name = std::to_string(pictures.size()) + (pictures.size() == 1 ? " picture" : " pictures");
        describe_cloud(name, 0, 0, nullptr);
        snprintf(cloud_line[1], sizeof cloud_line[1], "%llu pixels, %u colours", (unsigned long long)pixels,
                 all_colours->count());
    }
    cloud_inside = nullptr;
    if (!r) return describe_range(nullptr, 0.0), true;
    all_inside->clear();
    uint64_t in = 0;
    for (SetPicture& p : pictures) {
        for (size_t i = 0; i < p.rgb.size(); i++)
            if (colour_in_range(*r, p.rgb[i])) all_inside->insert(p.rgb[i]);
        in += pixels_in(p, *r);
    }
    cloud_inside = all_inside;
    describe_range(r, pixels ? 100.0 * in / pixels : 0.0);
    return true;
}
