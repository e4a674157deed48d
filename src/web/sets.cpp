// The set of pictures the page keeps: of each, what its list item and the
// cloud of them all need, not its pixels (a picture is read again from its
// file to be shown): its name and size and its distinct colours with their
// pixel counts. Each picture's share of pixels inside the range, as
// hsv-range RANGE PICTURE counts it, and of all of them together. Whether
// their colours are the cloud is cloud.cpp's to say.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/colour_set.h"
#include "image/colour_tally.h"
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
static uint64_t serial = 0;  // changes as pictures join and leave

static SetPicture* find(int key)
{
    for (SetPicture& p : pictures)
        if (p.key == key) return &p;
    return nullptr;
}

// The picture's pixels inside r: for the picture on show, as it counted
// them for the range (shown_in, where given); for the others each colour
// tested (kept until the range changes).
static uint64_t pixels_in(SetPicture& p, const HsvRange& r, const uint64_t* shown_in)
{
    if (p.counted && same_range(p.counted_for, r)) return p.in;
    uint64_t in = 0;
    if (p.key == shown_key && shown_in)
        in = *shown_in;
    else
        for (size_t i = 0; i < p.rgb.size(); i++)
            if (colour_in_range(r, p.rgb[i])) in += p.count[i];
    p.counted = true;
    p.counted_for = r;
    p.in = in;
    return in;
}

int set_add(const std::string& name, int width, int height, const ColourTally& t)
{
    SetPicture p;
    p.key = next_key++;
    p.name = name;
    p.w = width;
    p.h = height;
    p.rgb.assign(t.rgb(), t.rgb() + t.size());
    p.count.assign(t.count(), t.count() + t.size());
    p.pixels = t.pixels();
    pictures.push_back(std::move(p));
    shown_key = pictures.back().key;
    serial++;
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
    serial++;
    return pictures.back().key;
}

// The picture on show is the set's picture with this key (0: one outside it).
EXPORT("set_shown") void web_set_shown(int key)
{
    shown_key = find(key) ? key : 0;
}

EXPORT("set_remove") void web_set_remove(int key)
{
    for (size_t i = 0; i < pictures.size(); i++)
        if (pictures[i].key == key) {
            pictures.erase(pictures.begin() + i);
            serial++;
            break;
        }
    if (shown_key == key) shown_key = 0;
}

EXPORT("set_clear") void web_set_clear()
{
    pictures.clear();
    serial++;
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

size_t set_size()
{
    return pictures.size();
}

uint64_t set_pixels()
{
    uint64_t pixels = 0;
    for (const SetPicture& p : pictures) pixels += p.pixels;
    return pixels;
}

uint64_t set_serial()
{
    return serial;
}

void set_colours(ColourSet* into)
{
    into->clear();
    for (const SetPicture& p : pictures)
        for (uint32_t c : p.rgb) into->insert(c);
}

uint64_t set_all_in(const HsvRange& r, const uint64_t* shown_in, ColourSet* inside)
{
    inside->clear();
    uint64_t in = 0;
    for (SetPicture& p : pictures) {
        for (size_t i = 0; i < p.rgb.size(); i++)
            if (colour_in_range(r, p.rgb[i])) inside->insert(p.rgb[i]);
        in += pixels_in(p, r, shown_in);
    }
    return in;
}

std::string set_share_text(int key, const uint64_t* shown_in)
{
    SetPicture* p = find(key);
    if (!p || !page_range.set) return "";
    return share_text(pixels_in(*p, page_range.range, shown_in), p->pixels);
}

std::string set_share_all_text(const uint64_t* shown_in)
{
    if (pictures.empty() || !page_range.set) return "";
    uint64_t in = 0, all = 0;
    for (SetPicture& p : pictures) {
        in += pixels_in(p, page_range.range, shown_in);
        all += p.pixels;
    }
    return share_text(in, all);
}
