#include "range/train.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "colour/fit.h"
#include "colour/opencv.h"
#include "colour/learn.h"
#include "image/colour_tally.h"
#include "image/image_file.h"
#include "range/labelled.h"

namespace {

// What a core keeps from one picture to the next: the mask's labels and,
// while counting, each kind's colours in a tally of its own with the
// pixels of a row that feed it.
struct Scratch {
    Labels labels;
    ColourTally kind[2];  // the object's, the background's
    std::vector<uint32_t> row[2];
    Scratch()
    {
        for (ColourTally& t : kind) t.clear();
    }
};

// The set's colours so far, in colour order, and the list the next core's
// are merged into, kept so that a merge finds its memory mapped.
struct Pooled {
    std::vector<PickedColour> all, next;
    size_t size = 0;  // of all
    uint64_t object = 0, background = 0;
};

// Adds a core's object and background colours (each in colour order).
void merge(Pooled* p, const ColourTally& object, const ColourTally& background)
{
    size_t most = p->size + object.size() + background.size();
    if (p->next.size() < most) p->next.resize(most);  // the lists only grow: no zeroing once they have
    PickedColour* out = p->next.data();
    const PickedColour* a = p->all.data();
    const PickedColour* a_end = a + p->size;
    size_t o = 0, b = 0;
    const uint32_t kEnd = 1u << 24;
    for (;;) {
        uint32_t ca = a < a_end ? a->rgb : kEnd, co = o < object.size() ? object.rgb()[o] : kEnd,
                 cb = b < background.size() ? background.rgb()[b] : kEnd;
        uint32_t c = std::min(ca, std::min(co, cb));
        if (c == kEnd) break;
        PickedColour q{c, 0, 0};
        if (ca == c) q = *a++;
        if (co == c) q.object += object.count()[o++];
        if (cb == c) q.background += background.count()[b++];
        *out++ = q;
    }
    p->size = size_t(out - p->next.data());
    p->all.swap(p->next);
    p->object += object.pixels();
    p->background += background.pixels();
}

// Every training pixel counted by colour and kind.
bool count_set(const std::vector<Labelled>& set, std::vector<PickedColour>* colours, std::string* error)
{
    std::mutex lock;
    Pooled pooled;
    // A core's tallies go on from picture to picture, and are gathered and
    // pooled once, at its end.
    auto job = [&](size_t i, Scratch* s, std::string* why) {
        return read_labelled_rows(set[i], &s->labels, 0, why, [&](const uint8_t* rgba, const uint8_t* kind, int width) {
            // Each kind's tally reads its own pixels of the row, gathered.
            for (std::vector<uint32_t>& row : s->row) row.resize(size_t(width));
            uint32_t* end[3] = {nullptr, s->row[0].data(), s->row[1].data()};  // by kind
            for (int x = 0; x < width; x++, rgba += 4) {
                uint32_t w;
                memcpy(&w, rgba, 4);
                if (kind[x] != 0 && rgba[3] != 0) *end[kind[x]]++ = w;
            }
            for (int k = 0; k < 2; k++)
                s->kind[k].add_row(reinterpret_cast<const uint8_t*>(s->row[k].data()), int(end[k + 1] - s->row[k].data()));
        });
    };
    auto done = [&](Scratch* s) {
        for (ColourTally& t : s->kind) t.finish();
        std::lock_guard<std::mutex> hold(lock);
        merge(&pooled, s->kind[0], s->kind[1]);
    };
    bool ok = each_item<Scratch>(set.size(), error, job, done);
    if (!ok) return false;
    if (pooled.object > UINT32_MAX || pooled.background > UINT32_MAX) {
        *error = "more than 4294967295 labelled pixels of one kind: train on fewer pictures";
        return false;
    }
    if (pooled.object == 0) {
        *error = "no training pixel is the object's: every mask is black or transparent where the picture has colour";
        return false;
    }
    pooled.all.resize(pooled.size);
    colours->swap(pooled.all);
    return true;
}

// Each item's labelled pixels against the range.
bool figures_of(const std::vector<Labelled>& set, const HsvRange& r, std::vector<PickFigures>* figures,
                std::string* error)
{
    figures->assign(set.size(), PickFigures{0, 0, 0, 0});
    return each_item<Scratch>(set.size(), error, [&](size_t i, Scratch* s, std::string* why) {
        PickFigures& f = (*figures)[i];
        uint32_t last = 0xffffffff;
        bool in = false;
        return read_labelled_rows(set[i], &s->labels, 0, why, [&](const uint8_t* rgba, const uint8_t* kind, int width) {
            for (int x = 0; x < width; x++, rgba += 4) {
                if (kind[x] == 0 || rgba[3] == 0) continue;
                uint32_t rgb = uint32_t(rgba[0]) << 16 | rgba[1] << 8 | rgba[2];
                if (rgb != last) in = colour_in_range(r, rgb), last = rgb;
                if (kind[x] == kPickObject)
                    (in ? f.object_in : f.object_out)++;
                else
                    (in ? f.background_in : f.background_out)++;
            }
        });
    }, [](Scratch*) {});
}


}  // namespace

Training train_range(const RangeOptions& o)
{
    Training t;
    auto failed = [&t](int status) {
        t.status = status;
        return t;
    };
    std::vector<PickedColour> colours;
    if (!count_set(o.train, &colours, &t.error)) return failed(2);

    // With no background labelled, the smallest range holding the object's
    // colours, as a fit without background picks gives.
    Learnt s = learn_range(colours.data(), colours.size(), o.tolerance, o.units);
    if (!s.separates)
        t.notes += "no range tells the object's labelled pixels apart better than the one fitted to its colours\n";
    if (!s.exact) t.notes += search_note(s) + "\n";
    const std::string& text = s.text;
    const HsvRange& range = s.range;
    const PickFigures& trained = s.figures;
    colours = std::vector<PickedColour>();

    std::vector<PickFigures> train_each, test_each;
    if (o.per_picture && !figures_of(o.train, range, &train_each, &t.error)) return failed(2);
    if (!figures_of(o.test, range, &test_each, &t.error)) return failed(2);

    if (!o.json) {
        t.out = text + "\ntrain: " + figures_text(trained) + "\n";
        if (!o.test.empty()) t.out += "test: " + figures_text(total(test_each)) + "\n";
        if (o.per_picture) {
            for (size_t i = 0; i < o.train.size(); i++) t.out += o.train[i].picture + ": " + figures_text(train_each[i]) + "\n";
            for (size_t i = 0; i < o.test.size(); i++) t.out += o.test[i].picture + ": " + figures_text(test_each[i]) + "\n";
        }
        return t;
    }
    t.out = "{\"range\": " + json_string(text) + ", \"units\": " + json_string(units_name(o.units)) +
            ", \"opencv\": " + json_bounds(range) + ", \"exact\": " + (s.exact ? "true" : "false") +
            ", \"separates\": " + (s.separates ? "true" : "false") + ", \"train\": " + json_figures(trained);
    if (!o.test.empty()) t.out += ", \"test\": " + json_figures(total(test_each));
    if (o.per_picture) {
        t.out += ", \"pictures\": [";
        for (int pass = 0; pass < 2; pass++) {
            const std::vector<Labelled>& set = pass ? o.test : o.train;
            const std::vector<PickFigures>& f = pass ? test_each : train_each;
            for (size_t i = 0; i < set.size(); i++) {
                if (pass || i) t.out += ", ";
                t.out += "{\"picture\": " + json_string(set[i].picture) + ", \"mask\": " + json_string(set[i].mask) +
                         ", \"set\": \"" + (pass ? "test" : "train") + "\", \"figures\": " + json_figures(f[i]) + "}";
            }
        }
        t.out += "]";
    }
    t.out += "}\n";
    return t;
}
