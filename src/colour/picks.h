// Picked pixels counted by colour, with the rules every front end keeps: a
// pixel picked twice by one kind counts once, one picked as both the object
// and the background counts as neither, and a fully transparent pixel has
// no colour to count. Pixels of several pictures pool into one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/separate.h"

// A pixel's kinds, or-ed as it is picked.
enum PickKind : uint8_t { kPickObject = 1, kPickBackground = 2, kPickBoth = 3 };

// The picked colours: an open-addressed table of 0xRRGGBB with the object's
// and the background's pixels of that colour.
struct PickTable {
    std::vector<uint32_t> keys;  // kNoColour: empty
    std::vector<uint32_t> object, background;
    size_t entries = 0;
    uint64_t object_pixels = 0, background_pixels = 0;
    bool both = false;  // some pixel was picked as both
};

void clear_picks(PickTable* t);

// A pixel of colour 0xRRGGBB whose kinds went from 'was' to 'now' (each 0
// to 3; 'now' holds 'was'); n such pixels at once.
void repick(PickTable* t, uint32_t rgb, uint8_t was, uint8_t now, uint32_t n = 1);

// Every picked pixel of an RGBA row: kinds[x] its kinds (0: not picked).
void pick_row(PickTable* t, const uint8_t* rgba, const uint8_t* kinds, int width);

// The colours that have a pixel of either kind, in colour order.
std::vector<PickedColour> picked_colours(const PickTable& t);

// Why there is no range to fit: kNoObject where no picked pixel is the
// object's, kAllBoth where the object's picked pixels were all picked as
// background too.
enum PickRefusal { kPicksFit, kNoObject, kAllBoth };
PickRefusal pick_refusal(const PickTable& t);

// The figures of the picked pixels against the range.
PickFigures pick_figures(const PickTable& t, const HsvRange& r);

// A disc of picks: pixel (x, y) and those within distance r of it.
struct Pick {
    int x, y, r;
};

// Or-s 'kind' into kinds[x] for the pixels of row y (of a picture 'width'
// wide) within one of the picks.
void mark_row(const std::vector<Pick>& picks, int y, int width, uint8_t kind, uint8_t* kinds);
