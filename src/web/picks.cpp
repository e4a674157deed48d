// Picks of the object and of its background, kept by the rules every front
// end keeps (colour/picks.h): a pixel picked twice by one kind counts once,
// one picked as both counts as neither. Each picture has a table of its
// picked colours with how many pixels of each kind have them; the range is
// fitted to them all pooled, as if the pictures stood side by side. A byte
// per pixel of the picture on show keeps its kinds, so that a new pick costs
// its own pixels, not the earlier picks'. The page hands a pick's rows over
// band by band, as it reads them from the picture; an undone or refused
// pick, or a picture shown again, is counted anew from the picks there are.
#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "colour/picks.h"
#include "colour/learn.h"
#include "image/colour_set.h"
#include "scene/cloud.h"
#include "web/web.h"

// Each picture's picks, by the key the page gives it (0: a picture outside
// the set, such as a camera's frame), and the one on show's.
static std::map<int, PickTable> tables;
static int current = 0;
static PickTable* table = &tables[0];
// The pooled picks (pool()), made once after each change of the picks.
static bool pooled_made = false;
static std::vector<PickedColour> pooled_colours;
static PickTable pooled_table;
// Per pixel of the picture: its kinds (made at the first pick on a picture).
static uint8_t* kinds = nullptr;
static size_t kinds_size = 0;
// The picture's column and row each shown pixel stands for, and the colour
// of that pixel where it was picked (written as it was picked: a camera's
// frame changes under it).
static std::vector<int> columns, rows;
static std::vector<uint32_t> shown_rgb;
// The marks of the picked pixels the range gets wrong, RGBA over the shown copy.
static std::vector<uint32_t> marks;
static PictureOnShow picture;

static void drop_kinds()
{
    delete[] kinds;
    kinds = nullptr;
    kinds_size = 0;
}

// The picture with key k is shown: its picks are the ones a pick adds to.
// (The page then counts them anew on its pixels.) The picks on a picture
// outside the set (k 0) go with it.
EXPORT("picks_select") void web_picks_select(int k)
{
    drop_kinds();
    clear_picks(&tables[0]);
    pooled_made = false;
    current = k;
    table = &tables[k];
}

// The picture with key k is gone, with its picks.
EXPORT("picks_drop") void web_picks_drop(int k)
{
    if (k == current) {
        clear_picks(table);
        pooled_made = false;
        drop_kinds();
        return;
    }
    tables.erase(k);
    pooled_made = false;
}

// Every picture's picks forgotten.
EXPORT("picks_forget") void web_picks_forget()
{
    tables.clear();
    pooled_made = false;
    table = &tables[current];
    drop_kinds();
}

// Every picture's picks pooled: their colours, summed where pictures share
// one, and the tables' totals.
static PickTable pool(std::vector<PickedColour>* colours)
{
    PickTable all;
    std::vector<PickedColour> c;
    for (auto& [key, t] : tables) {
        all.object_pixels += t.object_pixels;
        all.background_pixels += t.background_pixels;
        all.both = all.both || t.both;
        if (colours) {
            std::vector<PickedColour> more = picked_colours(t);
            c.insert(c.end(), more.begin(), more.end());
        }
    }
    if (colours) {
        std::sort(c.begin(), c.end(), [](const PickedColour& a, const PickedColour& b) { return a.rgb < b.rgb; });
        colours->clear();
        for (const PickedColour& p : c)
            if (!colours->empty() && colours->back().rgb == p.rgb) {
                colours->back().object += p.object;
                colours->back().background += p.background;
            } else {
                colours->push_back(p);
            }
    }
    return all;
}

static const PickTable& pooled_totals(const std::vector<PickedColour>** colours = nullptr)
{
    if (!pooled_made) {
        pooled_table = pool(&pooled_colours);
        pooled_made = true;
    }
    if (colours) *colours = &pooled_colours;
    return pooled_table;
}

// Makes ready to pick on the picture on show. Returns 1, or 2 where its
// picks are to be counted anew first (picks_clear(), then each pick's rows),
// or 0 with the reason in text().
EXPORT("pick_start") int web_pick_start()
{
    PictureOnShow p;
    if (!picture_on_show(&p)) return put_text("There is no picture to pick on."), 0;
    if (kinds && p.width == picture.width && p.height == picture.height && p.copy_w == picture.copy_w &&
        p.copy_h == picture.copy_h)
        return 1;
    const bool recount = table->object_pixels || table->background_pixels || table->both;
    size_t n = size_t(p.width) * size_t(p.height);
    delete[] kinds;
    kinds = new (std::nothrow) uint8_t[n]();
    if (!kinds) return put_text("The picture is too large to pick on in this browser."), 0;
    kinds_size = n;
    picture = p;
    columns.resize(p.copy_w);
    rows.resize(p.copy_h);
    for (int x = 0; x < p.copy_w; x++) columns[x] = source_at(x, p.copy_w, p.width);
    for (int y = 0; y < p.copy_h; y++) rows[y] = source_at(y, p.copy_h, p.height);
    shown_rgb.assign(size_t(p.copy_w) * p.copy_h, 0);
    return recount ? 2 : 1;
}

// Forgets every pick's pixels, to count the picks that remain again.
EXPORT("picks_clear") void web_picks_clear()
{
    clear_picks(table);
    pooled_made = false;
    if (kinds) std::fill(kinds, kinds + kinds_size, uint8_t(0));
}

// Whether a pick of kind (1 object, 2 background) may be made: background
// only once there is object. Returns 1, or 0 with the reason in text().
EXPORT("pick_allowed") int web_pick_allowed(int kind)
{
    if (kind == kPickBackground && pooled_totals().object_pixels == 0)
        return put_text("Pick the object first: the background is told apart from it."), 0;
    return 1;
}

// Shown pixels (columns or rows) i0..i1 that stand for the picture's a..b.
static void standing(const std::vector<int>& at, int a, int b, int* i0, int* i1)
{
    int i = 0, n = int(at.size());
    while (i < n && at[i] < a) i++;
    int j = i - 1;
    while (j + 1 < n && at[j + 1] <= b) j++;
    *i0 = i, *i1 = j;
}

// Adds the pixels x0..x1 of the n rows from row y at picture_buffer() (whole
// rows of the picture, RGBA) to kind's picks; fully transparent ones are
// left out. Returns how many were not.
EXPORT("pick_rows") int web_pick_rows(int y, int n, int x0, int x1, int kind)
{
    const int w = picture.width;
    if (!kinds || kind < 1 || kind > 2 || n < 1 || y < 0 || y + n > picture.height || x0 < 0 || x1 >= w ||
        x0 > x1 || int64_t(n) * w > kBandPixels)
        return 0;
    const uint32_t* px = reinterpret_cast<const uint32_t*>(band_buffer());
    auto rgb_of = [](uint32_t p) { return (p & 0xff) << 16 | (p & 0xff00) | (p >> 16 & 0xff); };
    int seen = 0;
    for (int r = 0; r < n; r++) {
        const uint32_t* line = px + size_t(r) * w;
        uint8_t* k = kinds + size_t(y + r) * w;
        for (int x = x0; x <= x1; x++) {
            uint32_t p = line[x];
            if (p >> 24 == 0) continue;
            seen++;
            uint8_t was = k[x], now = uint8_t(was | kind);
            if (now == was) continue;
            k[x] = now;
            repick(table, rgb_of(p), was, now);
            pooled_made = false;
        }
    }
    int sx0, sx1, sy0, sy1;
    standing(columns, x0, x1, &sx0, &sx1);
    standing(rows, y, y + n - 1, &sy0, &sy1);
    for (int sy = sy0; sy <= sy1; sy++)
        for (int sx = sx0; sx <= sx1; sx++)
            shown_rgb[size_t(sy) * picture.copy_w + sx] = rgb_of(px[size_t(rows[sy] - y) * w + columns[sx]]);
    return seen;
}

// Every picture's picked colours' count, and whether any picked pixel is
// background's.
EXPORT("picks_colours") int web_picks_colours()
{
    const std::vector<PickedColour>* c;
    pooled_totals(&c);
    return int(c->size());
}

EXPORT("picks_background") int web_picks_background()
{
    return pooled_totals().background_pixels > 0 ? 1 : 0;
}

// Fits a range to the picks: the smallest one holding every colour of the
// object, widened by the tolerance, or with background picks, the one that
// best tells the two apart. Writes "RANGE\nNOTE" to text(), NOTE empty
// unless the search stopped at its limit, and returns 1, or 2 where nothing
// separates them better than the range fitted to the object's colours
// (which is then the one written); 0 with the reason in text() where there
// is none. The range is not set: the page sets it as written.
EXPORT("picks_fit") int web_picks_fit()
{
    const std::vector<PickedColour>* colours;
    const PickTable& all = pooled_totals(&colours);
    const std::vector<PickedColour>& picked = *colours;
    switch (pick_refusal(all)) {
    case kNoObject: return put_text("Pick the object first: the background is told apart from it."), 0;
    case kAllBoth:
        return put_text("Those pixels are all the object's picked ones, and a pixel picked as both counts as "
                        "neither: no object pixel would be left."),
               0;
    case kPicksFit: break;
    }
    const bool separating = all.background_pixels > 0;
    if (picked.size() > size_t(kBandPixels / (separating ? 3 : 1)))
        return put_text("Too many colours picked (" + std::to_string(picked.size()) + "): pick a smaller rectangle."),
               0;
    Learnt s = learn_range(picked.data(), picked.size(), page_range.tolerance, page_range.units);
    put_text(s.text + "\n" + search_note(s));
    return s.separates ? 1 : 2;
}

// "precision P% recall R%" of every picture's picked pixels against the
// range set, into text(); returns its length (0: no range, or no background
// picked).
std::string picks_figures_text()
{
    const std::vector<PickedColour>* c;
    if (!pooled_totals(&c).background_pixels || !page_range.set) return "";
    return figures_text(count_picks(page_range.range, c->data(), c->size()));
}

EXPORT("picks_figures") int web_picks_figures()
{
    return put_text(picks_figures_text());
}

// The same of the picks on picture k alone (0: it has none, or no range).
std::string picks_figures_text_of(int k)
{
    auto t = tables.find(k);
    if (t == tables.end() || !(t->second.object_pixels || t->second.background_pixels) || !page_range.set)
        return "";
    return figures_text(pick_figures(t->second, page_range.range));
}

EXPORT("picks_figures_of") int web_picks_figures_of(int k)
{
    return put_text(picks_figures_text_of(k));
}

// Where a picked pixel of this kind is judged wrongly by the range (holds:
// the range holds its colour), its mark at (x, y) of the picture as shown:
// the object left out magenta, the background let in yellow, in diagonal
// stripes alternating with black. Returns whether it is wrong.
static bool mark_wrong(uint8_t kind, bool holds, int x, int y, uint32_t* mark)
{
    const uint32_t kLeftOut = 0xffff00ff, kLetIn = 0xff00ffff, kBlack = 0xff000000;  // RGBA as little-endian words
    if (kind == kPickObject && !holds)
        *mark = ((x + y) >> 1) & 1 ? kBlack : kLeftOut;
    else if (kind == kPickBackground && holds)
        *mark = ((x - y) >> 1) & 1 ? kBlack : kLetIn;
    else
        return false;
    return true;
}

// The picked pixels the range gets wrong, over the shown pixels x0..x1,
// y0..y1 (the picks' boxes): object left out in magenta stripes, background
// let in in yellow ones, each alternating with black so that they read on
// any picture; the rest transparent. Written at pick_marks_pixels() (RGBA,
// the shown copy's size); returns how many are wrong.
EXPORT("pick_marks") int web_pick_marks(int x0, int y0, int x1, int y1)
{
    const int sw = picture.copy_w, sh = picture.copy_h;
    marks.assign(size_t(sw) * sh, 0);
    if (!kinds || !cloud_inside) return 0;
    x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
    x1 = x1 >= sw ? sw - 1 : x1, y1 = y1 >= sh ? sh - 1 : y1;
    int wrong = 0;
    for (int sy = y0; sy <= y1; sy++) {
        const uint8_t* line = kinds + size_t(rows[sy]) * picture.width;
        for (int sx = x0; sx <= x1; sx++) {
            const uint8_t k = line[columns[sx]];
            if (k != kPickObject && k != kPickBackground) continue;
            const size_t o = size_t(sy) * sw + sx;
            wrong += mark_wrong(k, cloud_inside->test(shown_rgb[o]), sx, sy, &marks[o]);
        }
    }
    return wrong;
}

EXPORT("pick_marks_pixels") uint32_t* web_pick_marks_pixels()
{
    return marks.data();
}

// The same marks over the zoomed view: the canvas (the shown copy's size)
// shows the window from (ex, ey) of the picture as if shown vw x vh, each
// canvas pixel the picture's pixel under its centre, whose colour is the
// view's as the page sampled it. The stripes run over the picture shown at
// that size, so that they move with it.
EXPORT("pick_marks_view") int web_pick_marks_view(int vw, int vh, int ex, int ey)
{
    const int sw = picture.copy_w, sh = picture.copy_h;
    marks.assign(size_t(sw) * sh, 0);
    size_t n = 0;
    const uint8_t* view = view_pixels(&n);
    if (!kinds || !cloud_inside || n != size_t(sw) * sh || vw < 1 || vh < 1 || ex < 0 || ey < 0 ||
        ex + sw > vw || ey + sh > vh)
        return 0;
    std::vector<int> at_x(sw);
    for (int cx = 0; cx < sw; cx++) at_x[cx] = source_at(ex + cx, vw, picture.width);
    int wrong = 0;
    for (int cy = 0; cy < sh; cy++) {
        const int vy = ey + cy;
        const uint8_t* line = kinds + size_t(source_at(vy, vh, picture.height)) * picture.width;
        for (int cx = 0; cx < sw; cx++) {
            const uint8_t k = line[at_x[cx]];
            if (k != kPickObject && k != kPickBackground) continue;
            const size_t o = size_t(cy) * sw + cx;
            const uint8_t* q = view + 4 * o;
            const bool holds = cloud_inside->test(uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]);
            wrong += mark_wrong(k, holds, ex + cx, vy, &marks[o]);
        }
    }
    return wrong;
}
