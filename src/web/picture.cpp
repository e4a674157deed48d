// The pictures read: the picture on show and the one being filled, their
// colours, counts and shown copies, the copy dimmed outside the range, and
// the zoomed view.
//
// The browser decodes the picture; the page hands its pixels over once, in
// bands of whole rows, through the band buffer (band.cpp). The program
// keeps the set of their colours (2 MiB whatever the picture's size) for the
// cloud and their pixel counts, so that a new range costs the picture's
// distinct colours, not a new read. A picture is filled while the one on
// show stays drawn, so a picture that fails half-way leaves the last good
// view as it was. The page also keeps, in the program, a copy of the picture
// at the size it shows it (the shown copy), which the program dims outside
// the range. Which colours are the cloud is cloud.cpp's to say: this file
// counts and dims, and writes none of the cloud's globals.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/shell.h"
#include "canvas/canvas.h"
#include "colour/conversion.h"
#include "image/colour_set.h"
#include "image/colour_tally.h"
#include "image/labeller.h"
#include "image/range_count.h"
#include "scene/cloud.h"
#include "web/web.h"

// A picture read: its colours, their counts (not for a camera's frame), its
// name and size, and its shown copy (RGBA, copy_w x copy_h).
struct ReadPicture {
    ColourSet* colours = nullptr;
    ColourTally* tally = nullptr;
    RangeCount* count = nullptr;  // ranges counted on the tally
    std::string name;
    int w = 0, h = 0;
    bool live = false;
    std::vector<uint8_t> copy;
    int copy_w = 0, copy_h = 0;
};

// Two pictures: the one last on show (still on show unless closed) and the
// one being filled, which takes its place when it is all in.
static ReadPicture pictures[2];
static int last = 0;
static bool any_on_show = false;
static ReadPicture* filling = nullptr;

static ReadPicture& on_show()
{
    return pictures[last];
}

static ColourSet* inside = nullptr;  // the colours of the picture on show in the range
static std::vector<uint8_t> copy_dimmed;  // the shown copy as the range dims it
// The picture copy_dimmed is of, and its tally's count of ranges then, so
// that a slider's step redims only the pixels of the colours it changed;
// the opaque pixels of that picture's shown copy by colour, made at its
// first step: those of the tally's colour k are at[start[k] .. start[k + 1]).
static const ReadPicture* dimmed_of = nullptr;
static const ColourSet* dimmed_with = nullptr;
static uint64_t dimmed_serial = 0;
static std::vector<uint32_t> by_colour_start, by_colour_at, redim;

// The shown copy's opaque pixels sorted by colour (a byte of the colour a
// pass), then walked beside the tally's colours, which are in order too.
static void index_copy(const ReadPicture& p)
{
    const ColourTally& t = *p.tally;
    std::vector<uint64_t> keys, sorted;  // 0xRRGGBB << 32 | the pixel's index
    for (size_t i = 0; i < p.copy.size() / 4; i++) {
        const uint8_t* q = &p.copy[4 * i];
        if (q[3] != 0) keys.push_back(uint64_t(q[0]) << 48 | uint64_t(q[1]) << 40 | uint64_t(q[2]) << 32 | i);
    }
    sorted.resize(keys.size());
    for (int shift = 32; shift < 56; shift += 8) {
        size_t at[257] = {0};
        for (uint64_t k : keys) at[(k >> shift & 255) + 1]++;
        for (int d = 0; d < 256; d++) at[d + 1] += at[d];
        for (uint64_t k : keys) sorted[at[k >> shift & 255]++] = k;
        keys.swap(sorted);
    }
    // A pixel of the copy is one of the picture's, so its colour is among the
    // tally's; one that is not (none should be) is never redimmed.
    by_colour_start.assign(t.size() + 1, 0);
    by_colour_at.clear();
    size_t i = 0;
    for (size_t k = 0; k < t.size(); k++) {
        by_colour_start[k] = uint32_t(by_colour_at.size());
        while (i < keys.size() && (keys[i] >> 32) < t.rgb()[k]) i++;
        for (; i < keys.size() && (keys[i] >> 32) == t.rgb()[k]; i++) by_colour_at.push_back(uint32_t(keys[i]));
    }
    by_colour_start[t.size()] = uint32_t(by_colour_at.size());
}

// The pictures' sets, made when the first picture comes.
static void make_pictures()
{
    if (inside) return;
    for (ReadPicture& p : pictures) {
        p.colours = new ColourSet;
        p.tally = new ColourTally;
        p.count = new RangeCount(*p.tally);
    }
    inside = new ColourSet;
}

bool picture_on_show(PictureOnShow* s)
{
    if (!any_on_show) return false;
    const ReadPicture& p = on_show();
    *s = {p.live ? nullptr : p.tally, p.colours, &p.name, p.w, p.h, p.copy_w, p.copy_h};
    return true;
}

// Starts filling a picture named by the first n bytes of text(), width x
// height pixels. Returns 1, or 0 with the reason in text().
EXPORT("picture_begin") int web_picture_begin(int n, int width, int height)
{
    std::string name = text_arg(n);
    if (!width_height_fit(width, height)) return 0;
    band_buffer();
    make_pictures();
    filling = &pictures[1 - last];
    filling->colours->clear();
    filling->tally->clear();
    filling->count->forget();  // a picture waiting for its pixels holds no values
    filling->live = live_frames();
    live_begin();
    filling->name = name;
    filling->w = width;
    filling->h = height;
    return 1;
}

// The shown copy of the picture being filled, w x h pixels (at most the
// solid's canvas each way): the page writes it at shown_filling() while it
// hands over the rows.
EXPORT("shown_begin") void web_copy_begin(int w, int h)
{
    if (w < 1 || h < 1 || w > canvas_w || h > canvas_h) w = h = 1;
    ReadPicture& p = pictures[1 - last];
    p.copy.assign(size_t(w) * h * 4, 0);
    p.copy_w = w;
    p.copy_h = h;
}

EXPORT("shown_filling") uint8_t* web_copy_filling()
{
    return pictures[1 - last].copy.data();
}

// Counts the n pixels (whole rows) at picture_buffer(), leaving them as
// they are.
EXPORT("picture_rows") void web_picture_rows(int n)
{
    if (!filling || n < 0 || n > kBandPixels) return;
    const uint8_t* band = band_buffer();
    filling->colours->add_row(band, n);
    if (filling->live)
        live_rows(band, n);
    else
        filling->tally->add_row(band, n);
}

// The count picture_count() made last: the range, and the pixels of the
// picture on show inside it (valid: counted from its tally; any: of the
// picture on show, a camera's frame too) and in all.
static HsvRange counted_for;
static uint64_t counted_in = 0, counted_all = 0;
static bool counted = false, counted_any = false;

bool picture_counted(const HsvRange& r, uint64_t* in)
{
    if (!counted || !any_on_show || on_show().live || !same_range(counted_for, r)) return false;
    *in = counted_in;
    return true;
}

void picture_uncount()
{
    counted = counted_any = false;
}

bool picture_last_count(const HsvRange& r, uint64_t* in, uint64_t* all)
{
    if (!counted_any || !any_on_show || !same_range(counted_for, r)) return false;
    *in = counted_in;
    *all = counted_all;
    return true;
}

const ColourTally* picture_tally()
{
    return any_on_show && !on_show().live ? on_show().tally : nullptr;
}

bool picture_last_step(const std::vector<uint32_t>** changed, uint64_t* serial)
{
    if (!picture_tally()) return *serial = 0, false;
    return on_show().count->last_changes(changed, serial);
}

const ColourSet* picture_count(const HsvRange& r, uint64_t* in, uint64_t* all)
{
    const ReadPicture& p = on_show();
    *in = p.live ? live_pixels_in(r, inside) : p.count->pixels_in(r, inside);
    *all = p.live ? p.colours->pixels() : p.tally->pixels();
    counted_for = r;
    counted_in = *in;
    counted_all = *all;
    counted = !p.live;
    counted_any = true;
    return inside;
}

bool picture_finish()
{
    if (!filling) return false;
    if (filling->live) {
        live_end();
    } else {
        filling->tally->finish();
        filling->count->keep_values();  // now, so that a slider's first step costs what the others do
        live_drop();
    }
    last = 1 - last;
    filling = nullptr;
    any_on_show = true;
    counted = counted_any = false;
    dimmed_of = nullptr;
    std::vector<uint32_t>().swap(by_colour_start);
    std::vector<uint32_t>().swap(by_colour_at);
    if (!on_show().live) {  // a camera's next frame fills the other copy again, in the same room
        std::vector<uint8_t>().swap(pictures[1 - last].copy);
    }
    return true;
}

void picture_close()
{
    any_on_show = false;
    filling = nullptr;
}

// Sorts out for the picture on show (not a camera's frame) what a slider's
// first step would: its colours along each axis in the units, and the
// shown copy's pixels by colour.
EXPORT("picture_prepare") void web_picture_prepare()
{
    const ReadPicture& p = on_show();
    if (!any_on_show || p.live || !p.tally) return;
    p.count->prepare_steps(page_range.units);
    if (by_colour_start.empty()) index_copy(p);
}

// The colour 0xRRGGBB of an RGBA pixel read as a little-endian word.
static uint32_t rgb_of_word(uint32_t w)
{
    return (w & 0xff) << 16 | (w & 0xff00) | (w >> 16 & 0xff);
}

// The shown copy as the labels show it (labelled_pixel()): a camera's frame
// labelled pixel by pixel, a picture colour by colour, from its colours'
// labels; fully transparent pixels stay as they are.
static std::vector<uint8_t> copy_labelled;

static const uint8_t* label_copy(const ReadPicture& p)
{
    const std::vector<uint8_t>& from = p.copy;
    copy_labelled.resize(from.size());
    uint8_t* to = copy_labelled.data();
    const uint8_t* labels = p.live ? nullptr : picture_colour_labels();
    if (!labels) {
        Labeller& labeller = page_labeller();
        for (size_t i = 0; i < from.size(); i += 4) {
            uint32_t w;
            memcpy(&w, &from[i], 4);
            if (w >> 24) w = labelled_pixel(w, labeller.label(rgb_of_word(w)));
            memcpy(to + i, &w, 4);
        }
        return to;
    }
    if (by_colour_start.empty()) index_copy(p);
    memcpy(to, from.data(), from.size());
    const size_t colours = by_colour_start.size() - 1;
    for (size_t k = 0; k < colours; k++)
        for (uint32_t j = by_colour_start[k]; j < by_colour_start[k + 1]; j++) {
            const size_t i = size_t(by_colour_at[j]) * 4;
            uint32_t w;
            memcpy(&w, &from[i], 4);
            w = labelled_pixel(w, labels[k]);
            memcpy(to + i, &w, 4);
        }
    return to;
}

// The shown copy of the picture on show, dimmed outside the range (or as
// the labels show it): RGBA, copy_w x copy_h as given to shown_begin().
EXPORT("shown_pixels") uint8_t* web_copy_dimmed()
{
    const ReadPicture& p = on_show();
    const std::vector<uint8_t>& from = p.copy;
    if (labels_shown()) {
        dimmed_of = nullptr;  // dimmed anew when the labels are put away
        return const_cast<uint8_t*>(label_copy(p));
    }
    const std::vector<uint32_t>* changed = nullptr;
    uint64_t serial = 0;
    bool step = !p.live && p.count && p.count->last_changes(&changed, &serial);
    if (!cloud_inside) {
        dimmed_of = nullptr;
        return const_cast<uint8_t*>(from.data());  // the page only reads it
    }
    // Nothing since the last dimming: it stands.
    if (!p.live && dimmed_of == &p && serial == dimmed_serial && cloud_inside == dimmed_with &&
        cloud_inside == inside && copy_dimmed.size() == from.size())
        return copy_dimmed.data();
    // A step of the range counted on the picture on show, the one thing
    // since the last dimming (not the set's colours in the range, say).
    if (step && dimmed_of == &p && serial == dimmed_serial + 1 && cloud_inside == inside && dimmed_with == inside &&
        copy_dimmed.size() == from.size()) {
        if (by_colour_start.empty()) index_copy(p);
        redim.clear();
        for (uint32_t k : *changed)
            redim.insert(redim.end(), by_colour_at.begin() + by_colour_start[k],
                         by_colour_at.begin() + by_colour_start[k + 1]);
        dim_pixels(from.data(), copy_dimmed.data(), redim.data(), redim.size(), *cloud_inside);
    } else {
        copy_dimmed.resize(from.size());
        dim_outside(from.data(), copy_dimmed.data(), int(from.size() / 4), *cloud_inside);
    }
    dimmed_of = p.live ? nullptr : &p;
    dimmed_with = cloud_inside;
    dimmed_serial = serial;
    return copy_dimmed.data();
}

// The mask of the n pixels at picture_buffer(), written over their start:
// one byte a pixel, 255 where its colour is in the range, 0 outside it and
// where it is fully transparent (each byte lands on a pixel already read).
EXPORT("mask_rows") void web_mask_rows(int n)
{
    if (n < 0 || n > kBandPixels || !band_made()) return;
    uint8_t* band = band_buffer();
    for (int i = 0; i < n; i++) {
        const uint8_t* p = band + 4 * i;
        uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        band[i] = p[3] != 0 && cloud_inside && cloud_inside->test(rgb) ? 255 : 0;
    }
}

// --- Sampling: the picture's pixel each shown pixel stands for ---

int source_at(int i, int n, int size)
{
    return int((2 * int64_t(i) + 1) * size / (2 * int64_t(n)));
}

// The picture's pixels (columns or rows, of size) that the count shown
// pixels from 'from' stand for, of n shown: a table of ints, the page's to
// read until its next call here (null where the numbers make no sense).
EXPORT("source_places") const int32_t* web_source_places(int from, int count, int n, int size)
{
    static std::vector<int32_t> places;
    if (from < 0 || count < 1 || count > kBandPixels || n < 1 || size < 1 || int64_t(from) + count > INT32_MAX)
        return nullptr;
    places.resize(size_t(count));
    for (int i = 0; i < count; i++) places[size_t(i)] = source_at(from + i, n, size);
    return places.data();
}

// --- The view zoomed in: a window of the picture at a larger scale ---
//
// Zoomed in, the page samples the canvas's pixels from a window of the
// picture itself (each canvas pixel the picture's pixel under its centre, as
// for the shown copy) and hands them over here, to be dimmed by the same
// test as the shown copy and kept for the marks of the picks.

static std::vector<uint8_t> view_raw_pixels, view_dim_pixels;

// Keeps the n pixels at picture_buffer() (RGBA, the canvas's) as the view's.
EXPORT("view_keep") int web_view_keep(int n)
{
    if (n < 0 || n > kBandPixels || !band_made()) return 0;
    const uint8_t* band = band_buffer();
    view_raw_pixels.assign(band, band + size_t(n) * 4);
    return 1;
}

// The view kept, dimmed outside the range as the shown copy is (as it is
// without a range).
EXPORT("view_shown") uint8_t* web_view_shown()
{
    if (labels_shown()) {
        Labeller& labeller = page_labeller();
        view_dim_pixels.resize(view_raw_pixels.size());
        for (size_t i = 0; i < view_raw_pixels.size(); i += 4) {
            uint32_t w;
            memcpy(&w, &view_raw_pixels[i], 4);
            if (w >> 24) w = labelled_pixel(w, labeller.label(rgb_of_word(w)));
            memcpy(&view_dim_pixels[i], &w, 4);
        }
        return view_dim_pixels.data();
    }
    if (!cloud_inside) return view_raw_pixels.data();
    view_dim_pixels.resize(view_raw_pixels.size());
    dim_outside(view_raw_pixels.data(), view_dim_pixels.data(), int(view_raw_pixels.size() / 4), *cloud_inside);
    return view_dim_pixels.data();
}

const uint8_t* view_pixels(size_t* n)
{
    *n = view_raw_pixels.size() / 4;
    return view_raw_pixels.data();
}

// The read-out of the picture's pixel (x, y), of colour 0xRRGGBB, into
// text(): its place, hue, saturation, value, levels and #rrggbb, as the
// solid's read-out gives a colour, and whether the range leaves it out.
// Returns the length.
EXPORT("pixel_text") int web_pixel_text(int x, int y, int rgb)
{
    const int r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
    double h, s, v;
    rgb_to_hsv(r, g, b, &h, &s, &v);
    char line[160];
    int n = snprintf(line, sizeof line, "Picture pixel (%d, %d): H %.1f\xb0 S %.1f%% V %.1f%%  R %d G %d B %d  #%02x%02x%02x",
                     x, y, h, s * 100.0, v * 100.0, r, g, b, r, g, b);
    std::string text(line, n > 0 && n < int(sizeof line) ? n : 0);
    if (cloud_inside && !cloud_inside->test(uint32_t(rgb) & 0xffffff)) text += ", outside the range";
    return put_text(text);
}
