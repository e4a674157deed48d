// How well a range does on picked pixels: each colour with its object and
// background pixels, the pixels the range holds and leaves out of each kind,
// and the F1 score that ranks ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/range.h"

// A colour 0xRRGGBB and how many picked pixels of each kind have it.
struct PickedColour {
    uint32_t rgb;
    uint32_t object, background;
};

// The picked pixels a range holds and leaves out, of each kind.
struct PickFigures {
    uint64_t object_in, object_out, background_in, background_out;
};

// A direct count: each colour tested against the range as in_range() tests it.
PickFigures count_picks(const HsvRange& r, const PickedColour* picks, size_t n);

// Whether a's F1 score, 2 TP / (2 TP + FP + FN) with TP the object's pixels
// in the range, FN those left out and FP the background's let in, is higher
// than b's. Compared exactly.
bool scores_higher(const PickFigures& a, const PickFigures& b);

// The same from the object's pixels in (tp) and the background's let in (fp)
// of two ranges over o object pixels in all: F1 = 2 TP / (TP + FP + O), so a's
// is higher when TPa (TPb + FPb + O) > TPb (TPa + FPa + O), in 128 bits.
inline bool f1_higher(uint64_t tpa, uint64_t fpa, uint64_t tpb, uint64_t fpb, uint64_t o)
{
    using u128 = unsigned __int128;
    return u128(tpa) * (u128(tpb) + fpb + o) > u128(tpb) * (u128(tpa) + fpa + o);
}

// "precision P% recall R%": precision, the share of the picked pixels in the
// range that are the object's; recall, the share of the object's picked
// pixels in the range.
std::string figures_text(const PickFigures& f);

