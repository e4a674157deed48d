// What the module's export files share: the text passed to and from the
// page, the buffer pictures and colours come through, the range set and its
// record, the picture on show, the set and the cloud. Each file of exports
// keeps the rest of its state to itself. Above the pictures read
// (picture.cpp) and the set (sets.cpp), which call neither each other nor
// it, cloud.cpp says which colours are the cloud.
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "colour/classes.h"
#include "colour/fit.h"
#include "colour/range.h"

class ColourSet;
class ColourTally;
class Labeller;

#define EXPORT(name) extern "C" __attribute__((export_name(name)))

// --- platform.cpp: the text buffer and the page's next frame ---

// The text buffer: 256 bytes, a zero byte after what the program writes.
char* text_buffer();
int text_buffer_size();
// Writes s (cut to the buffer) and a zero byte; returns its length.
int put_text(const std::string& s);
// The first n bytes the page wrote (none where n is out of bounds).
std::string text_arg(int n);
// Text longer than the buffer (code, a classes file), for the page to read
// at long_text(): writes s and a zero byte; returns its length.
int put_long_text(const std::string& s);

// --- band.cpp: the band buffer ---

// RGBA pixels (or 32-bit words) the page hands over: kBandPixels of them,
// made at the first call.
constexpr int kBandPixels = 1 << 20;
uint8_t* band_buffer();
// Whether the band buffer has been made (the page has handed pixels over).
bool band_made();
// Whether a picture of width x height pixels can be read; if not, the
// reason in text().
bool width_height_fit(int width, int height);

// --- picture.cpp: the pictures read, their shown copies, dimming, zoom ---

// The picture on show, read from the page (null: none). Its colour counts
// are there unless it is a camera's frame.
struct PictureOnShow {
    const ColourTally* tally;   // null for a camera's frame
    const ColourSet* colours;   // its distinct colours
    const std::string* name;
    int width, height;          // its pixels
    int copy_w, copy_h;         // its shown copy, under the solid
};
bool picture_on_show(PictureOnShow* p);
// The picture being filled is all in: it is on show from now. False where
// none was being filled.
bool picture_finish();
// No picture on show.
void picture_close();
// Counts the pixels of the picture on show inside r: *in of *all; returns
// its colours inside r.
const ColourSet* picture_count(const HsvRange& r, uint64_t* in, uint64_t* all);
// Forgets the last count; where it was of r (and of the picture on show,
// not a camera's frame), picture_counted() gives it without asking the
// tally again.
void picture_uncount();
bool picture_counted(const HsvRange& r, uint64_t* in);
// The picture's pixel (column or row) that shown pixel i of n stands for:
// the one under its centre, of the picture's size pixels. The page samples
// the shown copy and the zoomed view by it (source_places()).
int source_at(int i, int n, int size);
// The zoomed view's pixels as the page sampled them (RGBA, undimmed): n of
// them, the canvas's size.
const uint8_t* view_pixels(size_t* n);
// The tally of the picture on show (null for none, or a camera's frame).
const ColourTally* picture_tally();
// What the last count on the picture on show changed: true with the tally's
// colours that changed sides where it stepped from the range before; *serial
// counts the counts (RangeCount::last_changes()).
bool picture_last_step(const std::vector<uint32_t>** changed, uint64_t* serial);
// The last count on the picture on show (a camera's frame too), where it was
// of range r: its pixels inside and in all.
bool picture_last_count(const HsvRange& r, uint64_t* in, uint64_t* all);

// --- cloud.cpp: which colours are the cloud ---

// The range set changed: the cloud's colours inside it, and the overlay
// lines, follow it.
void range_to_cloud();
// The share of the set's picture with this key under the range set, as
// set_share_text() writes it.
std::string cloud_share_text(int key);

// --- picks.cpp: the picks' figures under the range set ---

// "precision P% recall R%" of every picture's picks for the selected class,
// and of picture key's alone ("" without a range, or without background
// picks).
std::string picks_figures_text();
std::string picks_figures_text_of(int key);
// The same of class i's picks (0-based) under range r: its object picks
// against the background's and every other class's.
std::string class_figures_text(int i, const HsvRange& r);
// A number that changes whenever the picks do.
uint64_t picks_version();
// The class named id is gone: its object picks with it.
void picks_class_drop(int id);

// --- camera.cpp: a camera's frames ---

bool live_frames();                         // the frames given are a camera's
void live_begin();                          // a frame begins
void live_rows(const uint8_t* rgba, int n); // a frame's pixels, as they come
void live_end();                            // the frame is all in
void live_drop();                           // no frame kept
// The frame on show's pixels in the range: inside gets its colours in it.
uint64_t live_pixels_in(const HsvRange& r, ColourSet* inside);
// The frame on show's pixels of each label: pixels[label] of *all.
void live_labels(Labeller& labeller, uint64_t* pixels, uint64_t* all);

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
// Sets the range r (null: none), written as text, as the range set: in the
// solid, the picture, the selected class and the record.
void apply_range(const HsvRange* r, const std::string& text);
// x as the page's script writes a number (String(x)).
std::string number_text(double x);

// --- record.cpp: what a change of the range leaves for the page ---

// The page reads it where it lies in the module's memory (record() gives the
// place, once), through typed arrays, at the offsets written beside each
// field (range.js keeps the same table). Every export that changes the range
// or the units writes it anew before it returns.
struct PageRecord {
    double ends[6];          //    0  the ends as the sliders show them: h1, h2, s1, s2, v1, v2
    double full[6];          //   48  the units' whole span: 0, the hue's top, 0, the level's top, 0, that again
    int32_t set;             //   96  1: a range is set
    int32_t units;           //  100  0 degrees, 1 opencv, 2 opencv-full
    int32_t hue_steps;       //  104  steps of hue to the turn (360 in degrees: 360 lies where 0 does)
    int32_t boxes;           //  108  cv2.inRange's boxes for the range (0: no range)
    int32_t bounds[2][6];    //  112  each box's lower H, S, V, then upper H, S, V
    int32_t shown_key;       //  160  the set's key of the picture on show (0: none, or one outside the set)
    int32_t reserved;        //  164
    char text[256];          //  168  the range as written ('' for none)
    char wanted[256];        //  424  the range the sliders' last move made, as text (range_apply() sets it)
    char lines[4][96];       //  680  the overlay lines of the picture on show ('' where there is none)
    char figures[96];        // 1064  precision and recall of every picture's picks ('' without)
    char share[100];         // 1160  the picture on show's pixels inside ('' outside the set or without a range)
    char shown_figures[96];  // 1260  the same figures of its picks alone
    uint32_t code_at;        // 1356  the code of the kind asked (code.cpp), UTF-8: where it lies
    int32_t code_length;     // 1360  and its bytes (0: no range to write)
};
extern PageRecord page_record;
// The sliders' ends: the units' whole span, or range r's.
void record_ends_full();
void record_ends(const HsvRange& r);
// The range as written, and the range the sliders' last move made.
void record_text(const std::string& text);
void record_wanted(const std::string& text);
// Writes the rest of the record from the range set, the cloud, the picks,
// the set and the classes (with the code), and the classes' record
// (fill_classes()).
void fill_record();

// --- sets.cpp: the set of pictures and their counts ---

// A picture joins the set with its colour counts; returns its key, which is
// then the key of the picture on show.
int set_add(const std::string& name, int width, int height, const ColourTally& t);
// The set's key of the picture on show (0: none in the set).
int set_shown_key();
// The number of pictures, and of their pixels together.
size_t set_size();
uint64_t set_pixels();
// A number that changes whenever a picture joins or leaves the set.
uint64_t set_serial();
// Every picture's colours into 'into' (cleared first).
void set_colours(ColourSet* into);
// The pixels inside r of every picture together, their colours in r put in
// 'inside'. shown_in, here and below, where not null, is the count of the
// picture on show for r (the set's picture on show then needs no count of
// its own).
uint64_t set_all_in(const HsvRange& r, const uint64_t* shown_in, ColourSet* inside);
// "N of M pixels inside (P%)" of the picture with this key, or of every
// picture together, under the range set ("" without a range, or without such
// a picture or any).
std::string set_share_text(int key, const uint64_t* shown_in);
std::string set_share_all_text(const uint64_t* shown_in);

// --- classes.cpp: the colour classes, the selected one's range the range set ---

// The range set changed (written as text): the selected class's range
// follows it, and what the classes show.
void class_follow_range(const std::string& text);
// The units changed to u: every class's range but the selected one's
// becomes the nearest in them that holds every colour it held.
void classes_to_units(Units u);
// The classes (at least one) and the selected one, 0-based; each class's id,
// which the picks name it by.
int class_count();
int class_selected_index();
int class_id_at(int i);
const std::string& class_name_at(int i);
// Class i (not the selected one) fitted to the picks: its range, as written.
void class_fitted(int i, const std::string& text, const HsvRange& r);
// The classes that have a range, in order: label k is the k-th of them.
const ColourClasses& labelled_classes();
// Whether the picture shows the labels, and a picture pixel (RGBA as a
// little-endian word) as they show it: tinted half-way to its class's
// colour, or in no class (label 0) dimmed as outside a range.
bool labels_shown();
uint32_t labelled_pixel(uint32_t rgba, int label);
// The labels of the picture on show's colours (its tally's, in order),
// made where they are not; null without a tally.
const uint8_t* picture_colour_labels();
// The labeller of the classes as they are (made anew after a change).
Labeller& page_labeller();
// Writes the classes' record.
void fill_classes();

// --- code.cpp: the range, or every class, as code to paste ---

// The code of the kind the page asked for, of the range set or every class,
// as the record gives it: where it lies and its length.
void fill_code(uint32_t* at, int32_t* length);
