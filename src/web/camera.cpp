// A camera's frames (live 1) come one after another, each seen once:
// gathering per-colour counts (a pass over all 2^24 of them) would cost more
// than the frame's own pixels. So a frame fills the cloud's set alone, and
// its pixels are kept (the frame shown, nothing more): a range tests the
// frame's distinct colours as their places are made, and each pixel against
// those inside.
#include <cstdint>
#include <vector>

#include "image/colour_set.h"
#include "image/labeller.h"
#include "scene/cloud.h"
#include "scene/frame.h"
#include "web/web.h"

static bool live = false;
// The live frame on show and the one being filled, each pixel's RGBA bytes.
static std::vector<uint32_t> pixels, filling;

EXPORT("picture_live") void web_picture_live(int on)
{
    live = on != 0;
}

bool live_frames()
{
    return live;
}

void live_begin()
{
    filling.clear();
}

void live_rows(const uint8_t* rgba, int n)
{
    const uint32_t* px = reinterpret_cast<const uint32_t*>(rgba);
    filling.insert(filling.end(), px, px + n);
}

void live_end()
{
    pixels.swap(filling);  // the last frame's room is the next one's
    filling.clear();
}

void live_drop()
{
    std::vector<uint32_t>().swap(pixels);
    std::vector<uint32_t>().swap(filling);
}

// The colours' places are made with the range's test, in one pass over
// them; the frame drawn next takes the places as they are.
uint64_t live_pixels_in(const HsvRange& r, ColourSet* inside)
{
    cloud_points_inside(r, inside);
    uint64_t in = 0;
    for (uint32_t p : pixels) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        in += b[3] != 0 && inside->test(uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]);
    }
    return in;
}

void live_labels(Labeller& labeller, uint64_t* per_label, uint64_t* all)
{
    uint64_t n = 0;
    for (uint32_t p : pixels) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        if (b[3] == 0) continue;
        per_label[labeller.label(uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2])]++;
        n++;
    }
    *all = n;
}
