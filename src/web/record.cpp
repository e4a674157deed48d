// The record of the range: what a change of the range leaves for the page to
// show, in one place of the module's memory that the page reads through
// typed arrays, so that a slider's step costs the page a call or two into
// the module, not one for every number and line it shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "colour/opencv.h"
#include "colour/range.h"
#include "scene/cloud.h"
#include "web/web.h"

PageRecord page_record;

// The page reads the fields at these offsets (range.js).
static_assert(offsetof(PageRecord, full) == 48 && offsetof(PageRecord, set) == 96 &&
                  offsetof(PageRecord, units) == 100 && offsetof(PageRecord, hue_steps) == 104 &&
                  offsetof(PageRecord, boxes) == 108 && offsetof(PageRecord, bounds) == 112 &&
                  offsetof(PageRecord, shown_key) == 160 && offsetof(PageRecord, text) == 168 &&
                  offsetof(PageRecord, wanted) == 424 && offsetof(PageRecord, lines) == 680 &&
                  offsetof(PageRecord, figures) == 1064 && offsetof(PageRecord, share) == 1160 &&
                  offsetof(PageRecord, shown_figures) == 1260 && offsetof(PageRecord, code_at) == 1356 &&
                  offsetof(PageRecord, code_length) == 1360,
              "the page reads the record at these offsets");

// s into a field of n bytes, cut short, with a zero byte after it.
static void put(char* field, size_t n, const std::string& s)
{
    size_t k = s.size() < n - 1 ? s.size() : n - 1;
    memcpy(field, s.data(), k);
    field[k] = 0;
}

void record_ends_full()
{
    const Units u = page_range.units;
    const double full[6] = {0, hue_top(u), 0, level_top(u), 0, level_top(u)};
    memcpy(page_record.ends, full, sizeof full);
}

void record_ends(const HsvRange& r)
{
    const double e[6] = {r.h1, r.h2, r.s1, r.s2, r.v1, r.v2};
    memcpy(page_record.ends, e, sizeof e);
}

void record_text(const std::string& text)
{
    put(page_record.text, sizeof page_record.text, text);
}

void record_wanted(const std::string& text)
{
    put(page_record.wanted, sizeof page_record.wanted, text);
}

void fill_record()
{
    PageRecord& r = page_record;
    const Units u = page_range.units;
    const double full[6] = {0, hue_top(u), 0, level_top(u), 0, level_top(u)};
    memcpy(r.full, full, sizeof full);
    r.set = page_range.set ? 1 : 0;
    r.units = u == Units::kOpenCv ? 1 : u == Units::kOpenCvFull ? 2 : 0;
    r.hue_steps = hue_steps(u);
    Bounds8 boxes[2];
    r.boxes = page_range.set ? opencv_bounds(page_range.range, boxes) : 0;
    for (int b = 0; b < 2; b++)
        for (int k = 0; k < 6; k++) r.bounds[b][k] = b < r.boxes ? (k < 3 ? boxes[b].lo[k] : boxes[b].hi[k - 3]) : 0;
    PictureOnShow shown;
    const bool showing = picture_on_show(&shown);
    for (int i = 0; i < 4; i++) put(r.lines[i], sizeof r.lines[i], showing ? cloud_line[i] : "");
    put(r.figures, sizeof r.figures, picks_figures_text());
    r.shown_key = showing ? set_shown_key() : 0;
    put(r.share, sizeof r.share, r.shown_key ? cloud_share_text(r.shown_key) : "");
    put(r.shown_figures, sizeof r.shown_figures, r.shown_key ? picks_figures_text_of(r.shown_key) : "");
    fill_code(&r.code_at, &r.code_length);
    fill_classes();
}

// Where the record lies; the first time, it is first written, as the
// program starts: no range, the sliders at the whole span.
EXPORT("record") PageRecord* web_record()
{
    static bool made = false;
    if (!made) {
        record_ends_full();
        fill_record();
        made = true;
    }
    return &page_record;
}
