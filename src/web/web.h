// What the module's export files share: the text passed to and from the
// page, the buffer pictures and colours come through, the range set, and
// the picture on show. Each file of exports keeps the rest of its state to
// itself.
#pragma once

#include <cstdint>
#include <string>

#include "colour/fit.h"
#include "colour/range.h"

class ColourSet;
class ColourTally;

#define EXPORT(name) extern "C" __attribute__((export_name(name)))

// --- platform.cpp: the text buffer and the page's next frame ---

// The text buffer: 256 bytes, a zero byte after what the program writes.
char* text_buffer();
int text_buffer_size();
// Writes s (cut to the buffer) and a zero byte; returns its length.
int put_text(const std::string& s);
// The first n bytes the page wrote (none where n is out of bounds).
std::string text_arg(int n);

// --- picture.cpp: the band buffer and the picture on show ---

// RGBA pixels (or 32-bit words) the page hands over: kBandPixels of them.
constexpr int kBandPixels = 1 << 20;
uint8_t* band_buffer();

// The picture on show, read from the page (null: none). Its colour counts
// are there unless it is a camera's frame.
struct ShownPicture {
    const ColourTally* tally;  // null for a camera's frame
    const std::string* name;
    int width, height;         // its pixels
    int shown_w, shown_h;      // the copy shown under the solid
};
bool shown_picture(ShownPicture* p);

// Whether a picture of width x height pixels can be read; if not, the
// reason in text().
bool width_height_fit(int width, int height);
// The range set, or the overlay lines and the colours it holds, changed:
// the picture on show follows it.
void range_to_picture();
// The cloud is made anew: the picture on show's colours, or the set's.
void show_cloud();
// The pixels of the picture on show inside r, where the last range it
// followed was r (its tally is then not asked again).
bool shown_pixels_in(const HsvRange& r, uint64_t* in);
// The zoomed view's pixels as the page sampled them (RGBA, undimmed): n of
// them, the canvas's size.
const uint8_t* view_pixels(size_t* n);

// --- camera.cpp: a camera's frames ---

bool live_frames();                         // the frames given are a camera's
void live_begin();                          // a frame begins
void live_rows(const uint8_t* rgba, int n); // a frame's pixels, as they come
void live_end();                            // the frame is all in
void live_drop();                           // no frame kept
// The frame on show's pixels in the range: inside gets its colours in it.
uint64_t live_pixels_in(const HsvRange& r, ColourSet* inside);

// --- range.cpp: the range set and the units ---

struct PageRange {
    HsvRange range;
    bool set = false;
    Units units = Units::kDegrees;  // of the range written, read and fitted
    HsvTolerance tolerance = {5, 5, 5};
};
extern PageRange page_range;
// Sets the range the page fitted (already in the units) and writes it to
// the text buffer, as "range" would.
void set_range(const HsvRange& r);

// --- sets.cpp: the set of pictures ---

// Where every picture's colours are the cloud, makes it theirs (anew where
// the set changed) with its overlay lines, the range r's (null: none), and
// returns true; otherwise false, the cloud as it was.
bool set_cloud(const HsvRange* r);
