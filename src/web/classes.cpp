// The colour classes: named ranges tried in order, each colour labelled by
// the first whose range holds it (colour/classes.h). One class is selected:
// its range is the range set (page_range), which the field, the sliders, the
// hue ring and the picks change as they always did; the others keep theirs
// here. Each change of the range set reaches the selected class through
// class_follow_range(). With one class the page is the one-range page: the
// solid shows no classes, and its share is the range's count.
//
// The labels of the picture on show are kept per colour of its tally (and
// the pixels of each label), made when first asked after a change of the
// classes; a slider's step of the selected class relabels only the colours
// that step moved across the range's edge, as the picture's count found
// them. The page reads the classes through their record (classes.js keeps
// the same table of offsets).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colour/classes.h"
#include "controls/shell.h"
#include "image/colour_tally.h"
#include "image/labeller.h"
#include "scene/classes_shown.h"
#include "web/web.h"

struct PageClass {
    int id;             // the picks' name for it, never given again
    std::string name;
    std::string text;   // its range as written ('' for none)
    HsvRange range;
    bool set;           // it has a range
};

static const char kFirstName[] = "object";
static std::vector<PageClass> classes = {{1, kFirstName, "", {}, false}};
static int next_id = 2;
static int selected = 0;

// The classes that have a range, in order, in the units: label k is the
// k-th of them. Where each lies in 'classes', and its colour by label.
static ColourClasses labelled;
static std::vector<int> labelled_at;
static uint32_t tints[kMaxClasses + 1];
// Changes with every change of 'labelled'.
static uint64_t labelled_version = 1;

// The labels of the picture on show's tally colours and the pixels of each
// label, valid for labels_of at its generation; labels_serial is the count
// of that picture they follow (picture_last_step()).
static std::vector<uint8_t> colour_label;
static uint64_t label_pixels[kMaxClasses + 1];
static const ColourTally* labels_of = nullptr;
static uint64_t labels_generation = 0, labels_serial = 0;
static bool labels_made = false;

static bool labels_on = false;

static std::unique_ptr<Labeller> labeller;
static uint64_t labeller_version = 0;

int class_count()
{
    return int(classes.size());
}

int class_selected_index()
{
    return selected;
}

int class_id_at(int i)
{
    return classes[size_t(i)].id;
}

const std::string& class_name_at(int i)
{
    return classes[size_t(i)].name;
}

const ColourClasses& labelled_classes()
{
    return labelled;
}

bool labels_shown()
{
    return labels_on;
}

// The label of class i (0: it has no range).
static int label_of(int i)
{
    for (size_t k = 0; k < labelled_at.size(); k++)
        if (labelled_at[k] == i) return int(k) + 1;
    return 0;
}

// What the solid shows of the classes: none with one class.
static void show_classes()
{
    const ColourClasses* shown = classes.size() >= 2 ? &labelled : nullptr;
    if (!shown && !classes_shown) return;
    classes_shown = shown;
    class_selected = shown ? label_of(selected) : 0;
    classes_changed();
    ask_frame();
}

// 'labelled' made anew from the classes.
static void relabel()
{
    labelled.units = page_range.units;
    labelled.list.clear();
    labelled_at.clear();
    for (size_t i = 0; i < classes.size(); i++)
        if (classes[i].set) {
            labelled.list.push_back({classes[i].name, classes[i].range});
            labelled_at.push_back(int(i));
        }
    for (size_t k = 0; k < labelled.list.size(); k++) tints[k + 1] = class_colour(labelled.list[k].range);
    labelled_version++;
    labels_made = false;
    show_classes();
}

// The labels follow a count of the picture on show in which no class
// changed (another class selected): the next step is taken from it.
static void labels_follow_count()
{
    const std::vector<uint32_t>* changed;
    uint64_t serial;
    picture_last_step(&changed, &serial);
    if (labels_made) labels_serial = serial;
}

// The selected class's range stepped (or changed): the labels follow the
// colours the count moved across its edge where that count was the next
// one after theirs and a step; otherwise they are made anew when asked.
static void labels_step()
{
    const std::vector<uint32_t>* changed;
    uint64_t serial;
    const ColourTally* t = picture_tally();
    const bool stepped = picture_last_step(&changed, &serial);
    if (!labels_made || !t || t != labels_of || t->generation() != labels_generation || !stepped ||
        serial != labels_serial + 1) {
        labels_made = false;
        return;
    }
    for (uint32_t k : *changed) {
        const uint8_t now = uint8_t(class_of(labelled, t->rgb()[k]));
        label_pixels[colour_label[k]] -= t->count()[k];
        label_pixels[now] += t->count()[k];
        colour_label[k] = now;
    }
    labels_serial = serial;
}

void class_follow_range(const std::string& text)
{
    PageClass& c = classes[size_t(selected)];
    c.text = text;
    const bool same_units = labelled.units == page_range.units;
    if (same_units && c.set == page_range.set && (!c.set || same_range(c.range, page_range.range))) {
        labels_follow_count();
        return;
    }
    const bool was_set = c.set;
    c.set = page_range.set;
    if (c.set) c.range = page_range.range;
    if (!same_units || was_set != c.set) return relabel();
    // One range moved: the others as they were.
    const int label = label_of(selected);
    labelled.list[size_t(label - 1)].range = c.range;
    tints[label] = class_colour(c.range);
    labelled_version++;
    labels_step();
    show_classes();
}

void classes_to_units(Units u)
{
    for (size_t i = 0; i < classes.size(); i++) {
        PageClass& c = classes[i];
        if (int(i) == selected || !c.set) continue;
        bool wider = false;
        c.range = convert_range(c.range, u, &wider);
        c.text = range_text(c.range);
    }
}

void class_fitted(int i, const std::string& text, const HsvRange& r)
{
    PageClass& c = classes[size_t(i)];
    c.text = text;
    c.range = r;
    c.set = true;
    relabel();
}

const uint8_t* picture_colour_labels()
{
    const ColourTally* t = picture_tally();
    if (!t) return nullptr;
    if (labels_made && labels_of == t && labels_generation == t->generation()) return colour_label.data();
    colour_label.resize(t->size());
    std::fill(label_pixels, label_pixels + kMaxClasses + 1, uint64_t(0));
    for (size_t k = 0; k < t->size(); k++) {
        const uint8_t label = uint8_t(class_of(labelled, t->rgb()[k]));
        colour_label[k] = label;
        label_pixels[label] += t->count()[k];
    }
    labels_made = true;
    labels_of = t;
    labels_generation = t->generation();
    const std::vector<uint32_t>* changed;
    picture_last_step(&changed, &labels_serial);
    return colour_label.data();
}

Labeller& page_labeller()
{
    if (!labeller || labeller_version != labelled_version) {
        labeller.reset();
        labeller.reset(new Labeller(labelled));
        labeller_version = labelled_version;
    }
    return *labeller;
}

uint32_t labelled_pixel(uint32_t rgba, int label)
{
    uint32_t out = rgba & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int p = int(rgba >> shift & 255);
        int level;
        if (label) {
            const int c = int(tints[label] >> (16 - shift) & 255);  // 0xRRGGBB: red first in the word
            level = (p + c + 1) / 2;
        } else {
            level = cloud_dim(p);
        }
        out |= uint32_t(level) << shift;
    }
    return out;
}

// --- the record the page reads ---

// Each class as the page shows it in its list (the offsets at the right).
struct ClassEntry {
    int32_t id;          //   0
    int32_t set;         //   4  1: it has a range
    int32_t colour;      //   8  0xRRGGBB, the middle of its range (class_colour())
    int32_t label;       //  12  its label (0: none, without a range)
    char name[72];       //  16
    char text[256];      //  88  its range as written ('' for none)
    char share[24];      // 344  "P%" of the picture on show's pixels labelled by it
    char figures[96];    // 368  precision and recall of its picks ('' without)
};
struct ClassesRecord {
    int32_t count;       //   0
    int32_t selected;    //   4  0-based
    int32_t labels;      //   8  1: the picture shows the labels
    int32_t labelled;    //  12  the classes that have a range
    ClassEntry list[kMaxClasses];  // 16, 464 bytes each
};
static_assert(sizeof(ClassEntry) == 464 && offsetof(ClassEntry, name) == 16 && offsetof(ClassEntry, text) == 88 &&
                  offsetof(ClassEntry, share) == 344 && offsetof(ClassEntry, figures) == 368 &&
                  offsetof(ClassesRecord, list) == 16,
              "the page reads the classes' record at these offsets");

static ClassesRecord record;
// What each class's figures were written for: the picks' version and its range.
struct Written {
    uint64_t picks = ~uint64_t(0);
    bool set = false;
    HsvRange range{};
};
static Written written[kMaxClasses];

static void put(char* field, size_t n, const std::string& s)
{
    size_t k = s.size() < n - 1 ? s.size() : n - 1;
    memcpy(field, s.data(), k);
    field[k] = 0;
}

static void put_share(char* field, size_t n, uint64_t in, uint64_t all)
{
    snprintf(field, n, "%.1f%%", all ? 100.0 * double(in) / double(all) : 0.0);
}

// The pixels of each label in the picture on show, and of all: from the
// range's own count with one class, else from the labels.
static bool label_counts(const uint64_t** per_label, uint64_t* all)
{
    static uint64_t live[kMaxClasses + 1];
    PictureOnShow p;
    if (!picture_on_show(&p)) return false;
    if (!p.tally) {
        std::fill(live, live + kMaxClasses + 1, uint64_t(0));
        live_labels(page_labeller(), live, all);
        *per_label = live;
        return true;
    }
    picture_colour_labels();
    *per_label = label_pixels;
    *all = p.tally->pixels();
    return true;
}

void fill_classes()
{
    ClassesRecord& r = record;
    r.count = int32_t(classes.size());
    r.selected = selected;
    r.labels = labels_on ? 1 : 0;
    r.labelled = int32_t(labelled.list.size());
    const uint64_t picks = picks_version();
    // The shares: with one class, the count the range set was given.
    const uint64_t* per_label = nullptr;
    uint64_t one[2] = {0, 0}, all = 0;
    bool shares = false;
    if (classes.size() == 1 && page_range.set && picture_last_count(page_range.range, &one[1], &all)) {
        per_label = one;
        shares = true;
    } else if (!labelled.list.empty()) {
        shares = label_counts(&per_label, &all);
    }
    for (size_t i = 0; i < classes.size(); i++) {
        const PageClass& c = classes[i];
        ClassEntry& e = r.list[i];
        const int label = label_of(int(i));
        e.id = c.id;
        e.set = c.set ? 1 : 0;
        e.colour = c.set ? int32_t(tints[label]) : 0;
        e.label = label;
        put(e.name, sizeof e.name, c.name);
        put(e.text, sizeof e.text, c.text);
        if (shares && label)
            put_share(e.share, sizeof e.share, per_label[label], all);
        else
            e.share[0] = 0;
        Written& w = written[i];
        if (int(i) == selected) {
            put(e.figures, sizeof e.figures, page_record.figures);  // the range set's, written just before
            w = Written();
        } else if (w.picks != picks || w.set != c.set || (c.set && !same_range(w.range, c.range))) {
            put(e.figures, sizeof e.figures, c.set ? class_figures_text(int(i), c.range) : "");
            w = {picks, c.set, c.range};
        }
    }
}

// Both records written anew from what is (after picks that set no range).
EXPORT("classes_fill") void web_classes_fill()
{
    fill_record();
}

// The classes as the page reads them: where their record lies, written first
// the first time.
EXPORT("classes_record") ClassesRecord* web_classes_record()
{
    static bool made = false;
    if (!made) {
        fill_classes();
        made = true;
    }
    return &record;
}

// The classes' list changed: every class's figures written anew.
static void rewrite()
{
    for (Written& w : written) w = Written();
}

// Why name cannot be class i's (i -1: a new class's), or "".
static std::string refusal(const std::string& name, int i)
{
    std::string error;
    if (!valid_class_name(name, &error)) return error;
    for (size_t k = 0; k < classes.size(); k++)
        if (int(k) != i && classes[k].name == name) return "there is a class named " + name + " already";
    return "";
}

// Selects class i: its range becomes the range set (and the record's). Returns
// 1, or 0 for no such class.
EXPORT("class_select") int web_class_select(int i)
{
    if (i < 0 || i >= int(classes.size())) return 0;
    selected = i;
    const PageClass& c = classes[size_t(i)];
    const std::string text = c.text;  // a copy: the class follows what is applied
    if (c.set) {
        const HsvRange range = c.range;
        apply_range(&range, text);
    } else {
        apply_range(nullptr, text);
    }
    show_classes();
    return 1;
}

// A new class at the end, named by the first n bytes of text() (n 0: a name
// of its own, "class2" or the like), without a range, and selected. Returns
// 1, or 0 with the reason in text().
EXPORT("class_add") int web_class_add(int n)
{
    if (classes.size() >= size_t(kMaxClasses)) return put_text("There are 254 classes, as many as a label map holds."), 0;
    std::string name = text_arg(n);
    for (int k = int(classes.size()) + 1; n == 0 && (name.empty() || !refusal(name, -1).empty()); k++)
        name = "class" + std::to_string(k);
    const std::string why = refusal(name, -1);
    if (!why.empty()) return put_text(why), 0;
    classes.push_back({next_id++, name, "", {}, false});
    rewrite();
    return web_class_select(int(classes.size()) - 1);
}

// Removes class i, with its object picks (the last class stays). The one
// before it is selected where it was. Returns 1, or 0 with the reason in
// text().
EXPORT("class_remove") int web_class_remove(int i)
{
    if (i < 0 || i >= int(classes.size())) return put_text("There is no such class."), 0;
    if (classes.size() == 1) return put_text("The last class stays: a picture needs one."), 0;
    picks_class_drop(classes[size_t(i)].id);
    const int now = selected > i || (selected == i && i > 0) ? selected - 1 : selected;
    classes.erase(classes.begin() + i);
    selected = now;
    rewrite();
    relabel();
    return web_class_select(now);
}

// Renames class i to the first n bytes of text(). Returns 1, or 0 with the
// reason in text().
EXPORT("class_rename") int web_class_rename(int i, int n)
{
    if (i < 0 || i >= int(classes.size())) return put_text("There is no such class."), 0;
    const std::string name = text_arg(n);
    const std::string why = refusal(name, i);
    if (!why.empty()) return put_text(why), 0;
    classes[size_t(i)].name = name;
    const int label = label_of(i);
    if (label) labelled.list[size_t(label - 1)].name = name;
    fill_record();
    return 1;
}

// Sets class i's range to the first n bytes of text() (n 0: none), in the
// units, as range() sets the selected class's. Returns 1, or 0 with the
// parser's reason in text() and the class as it was.
EXPORT("class_range") int web_class_range(int i, int n)
{
    if (i < 0 || i >= int(classes.size())) return put_text("There is no such class."), 0;
    const std::string text = text_arg(n);
    HsvRange r{};
    std::string error;
    if (!text.empty() && !parse_range(text, page_range.units, &r, &error)) return put_text(error), 0;
    if (i == selected) {
        apply_range(text.empty() ? nullptr : &r, text);
        return 1;
    }
    PageClass& c = classes[size_t(i)];
    c.text = text;
    c.set = !text.empty();
    c.range = r;
    relabel();
    fill_record();
    return 1;
}

// The picture shows the labels (on 1): each pixel tinted by its class's
// colour, those of no class dimmed; or (on 0) dimmed outside the range.
EXPORT("label_view") void web_label_view(int on)
{
    labels_on = on != 0;
    fill_classes();
}

// The classes that have a range as a classes file, at long_text(); returns
// its length (0: no class has a range).
EXPORT("classes_file") int web_classes_file()
{
    return labelled.list.empty() ? put_long_text("") : put_long_text(classes_text(labelled));
}
