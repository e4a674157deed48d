/*
 * Keeps pick counts in an open-addressed table of colours with linear probing, its size a power of
 * two so a mask takes the place of a modulus. repick moves n pixels' counts between the object and
 * background tallies as their kinds change; pick_row feeds a row of marks into it, and mark_row
 * builds those marks from pick discs. Slots whose counts fall to zero stay taken until the next
 * grow drops them.
 */
#include "colour/picks.h"

#include <algorithm>

// Keys hold only 24 bits, so this value is no colour and can mark an empty slot.
static const uint32_t kNoColour = 0xffffffff;

static void grow(PickTable* t, size_t size)
{
    // Moves the old table out and rehashes its live colours into 'size' fresh slots; the pixel
    // totals and the both flag carry over.
    PickTable old = std::move(*t);
    t->keys.assign(size, kNoColour);
    t->object.assign(size, 0);
    t->background.assign(size, 0);
    t->entries = 0;
    t->object_pixels = old.object_pixels;
    t->background_pixels = old.background_pixels;
    t->both = old.both;
    for (size_t i = 0; i < old.keys.size(); i++) {
        if (old.keys[i] == kNoColour || (!old.object[i] && !old.background[i])) continue;
        // The same hash and probing as slot(), so a colour is found where grow placed it.
        size_t mask = size - 1, j = (old.keys[i] * 0x9e3779b1u) & mask;
        while (t->keys[j] != kNoColour) j = (j + 1) & mask;
        t->keys[j] = old.keys[i];
        t->object[j] = old.object[i];
        t->background[j] = old.background[i];
        t->entries++;
    }
}

void clear_picks(PickTable* t)
{
    *t = PickTable();
    // A power of two, as the masks need.
    grow(t, 1 << 10);
}

// Colour rgb's slot, taken for it where it is new; the table stays at most
// half full.
static size_t slot(PickTable* t, uint32_t rgb)
{
    // A default PickTable has no slots yet.
    if (t->keys.empty()) clear_picks(t);
    for (;;) {
        size_t mask = t->keys.size() - 1, i = (rgb * 0x9e3779b1u) & mask;
        while (t->keys[i] != rgb && t->keys[i] != kNoColour) i = (i + 1) & mask;
        if (t->keys[i] == rgb) return i;
        // Only a new colour takes a slot: if that would pass half full, double and probe again.
        if (2 * (t->entries + 1) <= t->keys.size()) {
            t->keys[i] = rgb;
            t->entries++;
            return i;
        }
        grow(t, 2 * t->keys.size());
    }
}

void repick(PickTable* t, uint32_t rgb, uint8_t was, uint8_t now, uint32_t n)
{
    // Unchanged kinds change no count, and no slot is taken.
    if (now == was) return;
    size_t i = slot(t, rgb & 0xffffff);
    // Both (3) matches neither the object's test nor the background's, so a pixel that becomes
    // both leaves both tallies.
    if (was == kPickObject) t->object[i] -= n, t->object_pixels -= n;
    if (was == kPickBackground) t->background[i] -= n, t->background_pixels -= n;
    if (now == kPickObject) t->object[i] += n, t->object_pixels += n;
    if (now == kPickBackground) t->background[i] += n, t->background_pixels += n;
    if (now == kPickBoth) t->both = true;
}

void pick_row(PickTable* t, const uint8_t* rgba, const uint8_t* kinds, int width)
{
    for (int x = 0; x < width; x++) {
        const uint8_t* q = rgba + 4 * x;
        // A zero alpha marks a fully transparent pixel, skipped; every other pixel counts as newly
        // picked, from no kinds.
        if (kinds[x] != 0 && q[3] != 0) repick(t, uint32_t(q[0]) << 16 | q[1] << 8 | q[2], 0, kinds[x]);
    }
}

std::vector<PickedColour> picked_colours(const PickTable& t)
{
    std::vector<PickedColour> out;
    for (size_t i = 0; i < t.keys.size(); i++)
        if (t.keys[i] != kNoColour && (t.object[i] || t.background[i]))
            out.push_back({t.keys[i], t.object[i], t.background[i]});
    // Table order follows the hash; sorting gives colour order.
    std::sort(out.begin(), out.end(), [](const PickedColour& a, const PickedColour& b) { return a.rgb < b.rgb; });
    return out;
}

PickRefusal pick_refusal(const PickTable& t)
{
    if (t.object_pixels > 0) return kPicksFit;
    // Only clear_picks resets both, so it reflects any pixel picked as both since then.
    return t.both ? kAllBoth : kNoObject;
}

PickFigures pick_figures(const PickTable& t, const HsvRange& r)
{
    std::vector<PickedColour> c = picked_colours(t);
    return count_picks(r, c.data(), c.size());
}

void mark_row(const std::vector<Pick>& picks, int y, int width, uint8_t kind, uint8_t* kinds)
{
    for (const Pick& p : picks) {
        // Squaring in long long keeps a large radius from overflowing int.
        long long dy = y - p.y, r2 = (long long)p.r * p.r;
        if (dy * dy > r2) continue;
        // From the disc's left edge, clipped to 0, to its right edge or the row's end.
        for (long long x = std::max(0LL, (long long)p.x - p.r); x <= p.x + (long long)p.r && x < width; x++) {
            long long dx = x - p.x;
            if (dx * dx + dy * dy <= r2) kinds[x] |= kind;
        }
    }
}
