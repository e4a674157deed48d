// Picks of the object and of its background, kept by the rules every front
// end keeps (colour/picks.h): a pixel picked twice by one kind counts once,
// one picked as both counts as neither. With colour classes, an object pick
// is the selected class's: for every other class it is background, as the
// background's picks are for all (pick_kind()); each class's range is
// fitted to its own picks against the rest. Each picture has a table of its
// picked pixels by colour and by how they were picked, from which each
// class's picks are counted; the ranges are fitted to them all pooled, as if
// the pictures stood side by side. Two bytes per pixel of the picture on
// show keep how it was picked, so that a new pick costs its own pixels, not
// the earlier picks'. The page hands a pick's rows over band by band, as it
// reads them from the picture; an undone or refused pick, or a picture shown
// again, is counted anew from the picks there are.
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

// How a pixel was picked: kBackgroundBit where a background pick holds it,
// or-ed with the set of classes whose object picks hold it (an index into
// object_sets, 0 the empty set).
constexpr uint16_t kBackgroundBit = 0x8000, kSetBits = 0x7fff;
static std::vector<std::vector<int>> object_sets(1);  // each a sorted list of class ids
static std::map<std::vector<int>, uint16_t> set_numbers = {{{}, 0}};

static uint16_t set_number(const std::vector<int>& ids)
{
    auto at = set_numbers.find(ids);
    if (at != set_numbers.end()) return at->second;
    if (object_sets.size() > kSetBits) return 0;  // more ways than a pixel can tell: none
    object_sets.push_back(ids);
    return set_numbers[ids] = uint16_t(object_sets.size() - 1);
}

// Set s with class id in it, or out of it.
static uint16_t set_with(uint16_t s, int id, bool in)
{
    std::vector<int> ids = object_sets[s];
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const bool there = at != ids.end() && *at == id;
    if (there == in) return s;
    if (in)
        ids.insert(at, id);
    else
        ids.erase(at);
    return set_number(ids);
}

// The kinds a pixel picked so is of for class id (colour/picks.h's): the
// object where the class's object picks hold it, the background where the
// background's or another class's do, both where both (which counts as
// neither).
static uint8_t pick_kind(uint16_t state, int id)
{
    const std::vector<int>& ids = object_sets[state & kSetBits];
    const bool object = std::binary_search(ids.begin(), ids.end(), id);
    const bool background = (state & kBackgroundBit) || ids.size() > (object ? 1u : 0u);
    return uint8_t((object ? kPickObject : 0) | (background ? kPickBackground : 0));
}

// A picture's picked pixels, by colour and by how they were picked: an
// open-addressed table of rgb << 16 | state with the pixels of each.
struct StateTable {
    std::vector<uint64_t> keys;
    std::vector<uint32_t> pixels;
    size_t used = 0;
    uint64_t picked = 0;  // pixels in all
};
constexpr uint64_t kNoKey = ~uint64_t(0);

static void clear_states(StateTable* t)
{
    *t = StateTable();
}

static size_t state_slot(StateTable* t, uint64_t key);

static void grow_states(StateTable* t, size_t size)
{
    StateTable old = std::move(*t);
    t->keys.assign(size, kNoKey);
    t->pixels.assign(size, 0);
    t->used = 0;
    t->picked = old.picked;
    for (size_t i = 0; i < old.keys.size(); i++)
        if (old.keys[i] != kNoKey && old.pixels[i]) t->pixels[state_slot(t, old.keys[i])] = old.pixels[i];
}

// Key's slot, taken for it where it is new; the table stays at most half full.
static size_t state_slot(StateTable* t, uint64_t key)
{
    if (t->keys.empty()) grow_states(t, 1 << 10);
    for (;;) {
        const size_t mask = t->keys.size() - 1;
        size_t i = size_t((key * 0x9e3779b97f4a7c15ull) >> 40) & mask;
        while (t->keys[i] != key && t->keys[i] != kNoKey) i = (i + 1) & mask;
        if (t->keys[i] == key) return i;
        if (2 * (t->used + 1) <= t->keys.size()) {
            t->keys[i] = key;
            t->used++;
            return i;
        }
        grow_states(t, 2 * t->keys.size());
    }
}

// A pixel of colour rgb picked 'was' before is picked 'now' (0: not at all).
static void restate(StateTable* t, uint32_t rgb, uint16_t was, uint16_t now)
{
    if (was) t->pixels[state_slot(t, uint64_t(rgb) << 16 | was)]--, t->picked--;
    if (now) t->pixels[state_slot(t, uint64_t(rgb) << 16 | now)]++, t->picked++;
}

// Each class's picks from a picture's table (added to what 'into' holds):
// its object and background pixels by colour, as colour/picks.h keeps them.
static void class_picks(const StateTable& t, int id, PickTable* into)
{
    for (size_t i = 0; i < t.keys.size(); i++)
        if (t.keys[i] != kNoKey && t.pixels[i])
            repick(into, uint32_t(t.keys[i] >> 16), 0, pick_kind(uint16_t(t.keys[i] & 0xffff), id), t.pixels[i]);
}

// Each picture's picks, by the key the page gives it (0: a picture outside
// the set, such as a camera's frame), and the one on show's.
static std::map<int, StateTable> tables;
static int current = 0;
static StateTable* table = &tables[0];
// Each class's picks pooled (pool()), in the classes' order, with their
// colours: made once after each change of the picks or the classes.
static bool pooled_made = false;
static std::vector<PickTable> pooled;
static std::vector<std::vector<PickedColour>> pooled_colours;
static uint64_t version = 0;
// Per pixel of the picture: how it was picked (made at the first pick on a picture).
static uint16_t* states = nullptr;
static size_t states_size = 0;
// The picture's column and row each shown pixel stands for, and the colour
// of that pixel where it was picked (written as it was picked: a camera's
// frame changes under it).
static std::vector<int> columns, rows;
static std::vector<uint32_t> shown_rgb;
// The marks of the picked pixels the range gets wrong, RGBA over the shown copy.
static std::vector<uint32_t> marks;
static PictureOnShow picture;

uint64_t picks_version()
{
    return version;
}

// The picks changed.
static void changed()
{
    pooled_made = false;
    version++;
}

static void drop_states()
{
    delete[] states;
    states = nullptr;
    states_size = 0;
}

// The picture with key k is shown: its picks are the ones a pick adds to.
// (The page then counts them anew on its pixels.) The picks on a picture
// outside the set (k 0) go with it.
EXPORT("picks_select") void web_picks_select(int k)
{
    drop_states();
    clear_states(&tables[0]);
    changed();
    current = k;
    table = &tables[k];
}

// The picture with key k is gone, with its picks.
EXPORT("picks_drop") void web_picks_drop(int k)
{
    changed();
    if (k == current) {
        clear_states(table);
        drop_states();
        return;
    }
    tables.erase(k);
}

// Every picture's picks forgotten.
EXPORT("picks_forget") void web_picks_forget()
{
    tables.clear();
    changed();
    table = &tables[current];
    drop_states();
}

void picks_class_drop(int id)
{
    std::vector<uint16_t> without(object_sets.size());
    for (size_t s = 0; s < without.size(); s++) without[s] = set_with(uint16_t(s), id, false);
    auto map = [&](uint16_t state) { return uint16_t((state & kBackgroundBit) | without[state & kSetBits]); };
    for (auto& [key, t] : tables) {
        StateTable old = std::move(t);
        clear_states(&t);
        for (size_t i = 0; i < old.keys.size(); i++)
            if (old.keys[i] != kNoKey && old.pixels[i]) {
                const uint16_t state = map(uint16_t(old.keys[i] & 0xffff));
                if (!state) continue;
                t.pixels[state_slot(&t, (old.keys[i] & ~uint64_t(0xffff)) | state)] += old.pixels[i];
                t.picked += old.pixels[i];
            }
    }
    if (states)
        for (size_t i = 0; i < states_size; i++) states[i] = states[i] ? map(states[i]) : 0;
    changed();
}

// Every class's picks pooled over every picture.
static void pool()
{
    const int n = class_count();
    pooled.assign(size_t(n), PickTable());
    pooled_colours.resize(size_t(n));
    for (int k = 0; k < n; k++) {
        PickTable& p = pooled[size_t(k)];
        clear_picks(&p);
        for (auto& [key, t] : tables) class_picks(t, class_id_at(k), &p);
        pooled_colours[size_t(k)] = picked_colours(p);
    }
    pooled_made = true;
}

// Class i's picks pooled, and their colours.
static const PickTable& pooled_class(int i, const std::vector<PickedColour>** colours = nullptr)
{
    if (!pooled_made || pooled.size() != size_t(class_count())) pool();
    if (colours) *colours = &pooled_colours[size_t(i)];
    return pooled[size_t(i)];
}

// Whether any class has an object pixel picked.
static bool any_object()
{
    for (int k = 0; k < class_count(); k++)
        if (pooled_class(k).object_pixels) return true;
    return false;
}

// Makes ready to pick on the picture on show. Returns 1, or 2 where its
// picks are to be counted anew first (picks_clear(), then each pick's rows),
// or 0 with the reason in text().
EXPORT("pick_start") int web_pick_start()
{
    PictureOnShow p;
    if (!picture_on_show(&p)) return put_text("There is no picture to pick on."), 0;
    if (states && p.width == picture.width && p.height == picture.height && p.copy_w == picture.copy_w &&
        p.copy_h == picture.copy_h)
        return 1;
    const bool recount = table->picked != 0;
    size_t n = size_t(p.width) * size_t(p.height);
    delete[] states;
    states = new (std::nothrow) uint16_t[n]();
    if (!states) return put_text("The picture is too large to pick on in this browser."), 0;
    states_size = n;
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
    clear_states(table);
    changed();
    if (states) std::fill(states, states + states_size, uint16_t(0));
}

// Whether a pick of kind (1 object, 2 background) may be made: background
// only once there is object. Returns 1, or 0 with the reason in text().
EXPORT("pick_allowed") int web_pick_allowed(int kind)
{
    if (kind == kPickBackground && !any_object())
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
// rows of the picture, RGBA) to kind's picks (the object's of the class
// with this id); fully transparent ones are left out. Returns how many were
// not.
EXPORT("pick_rows") int web_pick_rows(int y, int n, int x0, int x1, int kind, int id)
{
    const int w = picture.width;
    if (!states || kind < 1 || kind > 2 || n < 1 || y < 0 || y + n > picture.height || x0 < 0 || x1 >= w ||
        x0 > x1 || int64_t(n) * w > kBandPixels)
        return 0;
    const uint32_t* px = reinterpret_cast<const uint32_t*>(band_buffer());
    auto rgb_of = [](uint32_t p) { return (p & 0xff) << 16 | (p & 0xff00) | (p >> 16 & 0xff); };
    // Each set of classes with this one in it, as it is first needed.
    std::vector<int> with;
    int seen = 0;
    bool any = false;
    for (int r = 0; r < n; r++) {
        const uint32_t* line = px + size_t(r) * w;
        uint16_t* k = states + size_t(y + r) * w;
        for (int x = x0; x <= x1; x++) {
            uint32_t p = line[x];
            if (p >> 24 == 0) continue;
            seen++;
            const uint16_t was = k[x];
            uint16_t now = was;
            if (kind == kPickBackground) {
                now |= kBackgroundBit;
            } else {
                const uint16_t s = was & kSetBits;
                if (s >= with.size()) with.resize(s + 1, -1);
                if (with[s] < 0) with[s] = set_with(s, id, true);
                now = uint16_t((was & kBackgroundBit) | with[s]);
            }
            if (now == was) continue;
            k[x] = now;
            restate(table, rgb_of(p), was, now);
            any = true;
        }
    }
    if (any) changed();
    int sx0, sx1, sy0, sy1;
    standing(columns, x0, x1, &sx0, &sx1);
    standing(rows, y, y + n - 1, &sy0, &sy1);
    for (int sy = sy0; sy <= sy1; sy++)
        for (int sx = sx0; sx <= sx1; sx++)
            shown_rgb[size_t(sy) * picture.copy_w + sx] = rgb_of(px[size_t(rows[sy] - y) * w + columns[sx]]);
    return seen;
}

// The selected class's picked colours' count, and whether any of its
// picked pixels is background's.
EXPORT("picks_colours") int web_picks_colours()
{
    const std::vector<PickedColour>* c;
    pooled_class(class_selected_index(), &c);
    return int(c->size());
}

EXPORT("picks_background") int web_picks_background()
{
    return pooled_class(class_selected_index()).background_pixels > 0 ? 1 : 0;
}

// Why class i's picks leave it no range, or "" where they fit one.
static std::string refused(int i, const PickTable& t)
{
    const bool selected = i == class_selected_index();
    switch (pick_refusal(t)) {
    case kNoObject: return "Pick the object first: the background is told apart from it.";
    case kAllBoth:
        if (selected)
            return "Those pixels are all the object's picked ones, and a pixel picked as both counts as "
                   "neither: no object pixel would be left.";
        return "Those pixels are all the picked ones of " + class_name_at(i) +
               ", and a pixel picked for two classes counts for neither: none of " + class_name_at(i) +
               " would be left.";
    case kPicksFit: break;
    }
    return "";
}

// Fits each class's range to the picks: the smallest one holding every
// colour of its object, widened by the tolerance, or with background picks
// (and other classes' object picks), the one that best tells the two
// apart. Every class but the selected one takes its range here. For the
// selected class writes "RANGE\nNOTE" to text(), NOTE empty unless the
// search stopped at its limit, and returns 1, or 2 where nothing separates
// them better than the range fitted to the object's colours (which is then
// the one written); 3 where the selected class has no object picks (its
// range stays); 0 with the reason in text() where no class has, or the
// picks leave some class none of its own. The selected class's range is
// not set: the page sets it as written.
EXPORT("picks_fit") int web_picks_fit()
{
    const int n = class_count(), selected = class_selected_index();
    std::vector<int> fitting;
    for (int k = 0; k < n; k++) {
        const std::vector<PickedColour>* colours;
        const PickTable& t = pooled_class(k, &colours);
        if (pick_refusal(t) == kNoObject) continue;
        const std::string why = refused(k, t);
        if (!why.empty()) return put_text(why), 0;
        const bool separating = t.background_pixels > 0;
        if (colours->size() > size_t(kBandPixels / (separating ? 3 : 1)))
            return put_text("Too many colours picked (" + std::to_string(colours->size()) +
                            "): pick a smaller rectangle."),
                   0;
        fitting.push_back(k);
    }
    if (fitting.empty()) return put_text(refused(selected, pooled_class(selected))), 0;
    int how = 3;
    put_text("");
    for (int k : fitting) {
        const std::vector<PickedColour>* colours;
        pooled_class(k, &colours);
        Learnt s = learn_range(colours->data(), colours->size(), page_range.tolerance, page_range.units);
        if (k != selected) {
            class_fitted(k, s.text, s.range);
            continue;
        }
        put_text(s.text + "\n" + search_note(s));
        how = s.separates ? 1 : 2;
    }
    if (how == 3) fill_record();
    return how;
}

std::string class_figures_text(int i, const HsvRange& r)
{
    const std::vector<PickedColour>* c;
    if (!pooled_class(i, &c).background_pixels) return "";
    return figures_text(count_picks(r, c->data(), c->size()));
}

// "precision P% recall R%" of every picture's picked pixels for the
// selected class against the range set, into text(); returns its length (0:
// no range, or no background picked).
std::string picks_figures_text()
{
    return page_range.set ? class_figures_text(class_selected_index(), page_range.range) : "";
}

EXPORT("picks_figures") int web_picks_figures()
{
    return put_text(picks_figures_text());
}

// The same of the picks on picture k alone (0: it has none, or no range).
std::string picks_figures_text_of(int k)
{
    auto t = tables.find(k);
    if (t == tables.end() || !t->second.picked || !page_range.set) return "";
    PickTable own;
    clear_picks(&own);
    class_picks(t->second, class_id_at(class_selected_index()), &own);
    if (!own.object_pixels && !own.background_pixels) return "";
    return figures_text(pick_figures(own, page_range.range));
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
// The selected class's kinds of each way a pixel was picked: [state & kSetBits],
// less the background bit.
static std::vector<uint8_t> selected_kinds;

static uint8_t selected_kind(uint16_t state)
{
    return uint8_t(selected_kinds[state & kSetBits] | (state & kBackgroundBit ? kPickBackground : 0));
}

static void make_selected_kinds()
{
    const int id = class_id_at(class_selected_index());
    selected_kinds.resize(object_sets.size());
    for (size_t s = 0; s < object_sets.size(); s++) selected_kinds[s] = pick_kind(uint16_t(s), id);
}

EXPORT("pick_marks") int web_pick_marks(int x0, int y0, int x1, int y1)
{
    const int sw = picture.copy_w, sh = picture.copy_h;
    marks.assign(size_t(sw) * sh, 0);
    if (!states || !cloud_inside) return 0;
    make_selected_kinds();
    x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
    x1 = x1 >= sw ? sw - 1 : x1, y1 = y1 >= sh ? sh - 1 : y1;
    int wrong = 0;
    for (int sy = y0; sy <= y1; sy++) {
        const uint16_t* line = states + size_t(rows[sy]) * picture.width;
        for (int sx = x0; sx <= x1; sx++) {
            const uint8_t k = selected_kind(line[columns[sx]]);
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
    if (!states || !cloud_inside || n != size_t(sw) * sh || vw < 1 || vh < 1 || ex < 0 || ey < 0 ||
        ex + sw > vw || ey + sh > vh)
        return 0;
    make_selected_kinds();
    std::vector<int> at_x(sw);
    for (int cx = 0; cx < sw; cx++) at_x[cx] = source_at(ex + cx, vw, picture.width);
    int wrong = 0;
    for (int cy = 0; cy < sh; cy++) {
        const int vy = ey + cy;
        const uint16_t* line = states + size_t(source_at(vy, vh, picture.height)) * picture.width;
        for (int cx = 0; cx < sw; cx++) {
            const uint8_t k = selected_kind(line[at_x[cx]]);
            if (k != kPickObject && k != kPickBackground) continue;
            const size_t o = size_t(cy) * sw + cx;
            const uint8_t* q = view + 4 * o;
            const bool holds = cloud_inside->test(uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]);
            wrong += mark_wrong(k, holds, ex + cx, vy, &marks[o]);
        }
    }
    return wrong;
}
