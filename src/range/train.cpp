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

namespace {

// A mask's labels, a byte a pixel: 0 none, kPickObject or kPickBackground.
struct Labels {
    int width = 0, height = 0;
    std::vector<uint8_t> kind;
};

bool read_labels(const std::string& path, Labels* l, std::string* error)
{
    ImageInfo info;
    size_t at = 0;
    bool ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            if (at == 0) l->kind.resize(size_t(info.width) * size_t(info.height));
            uint8_t* kind = l->kind.data() + at;
            for (int x = 0; x < width; x++, rgba += 4)
                kind[x] = rgba[3] == 0 ? 0 : (rgba[0] | rgba[1] | rgba[2]) ? kPickObject : kPickBackground;
            at += size_t(width);
        },
        &info, error);
    l->width = info.width;
    l->height = info.height;
    return ok;
}

// Reads a labelled picture, calling row(rgba, kinds, width) for each row
// with the mask's labels of its pixels.
template <typename Row>
bool read_labelled(const Labelled& item, Labels* labels, std::string* error, Row row)
{
    if (!read_labels(item.mask, labels, error)) return false;
    ImageInfo info;
    bool same = true;
    int y = 0;
    bool ok = read_image(
        item.picture,
        [&](const uint8_t* rgba, int width) {
            same = same && info.width == labels->width && info.height == labels->height;
            if (same) row(rgba, labels->kind.data() + size_t(y++) * size_t(width), width);
        },
        &info, error);
    if (!ok) return false;
    if (info.width != labels->width || info.height != labels->height) {
        *error = item.picture + ": " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                 ", but its mask " + item.mask + " is " + std::to_string(labels->width) + " x " +
                 std::to_string(labels->height);
        return false;
    }
    return true;
}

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

// Runs job(i, scratch, error) for the items 0..n-1 on every core, each core
// taking the next item as it finishes one, so that no more pictures are in
// memory than there are cores, then done(scratch) on each core. Returns the
// first item's error in the list's order, if any; items after a failed one
// are skipped.
template <typename Job, typename Done>
bool each_item(size_t n, std::string* error, Job job, Done done)
{
    std::atomic<size_t> next{0}, first_bad{n};
    std::vector<std::string> errors(n);
    auto work = [&] {
        std::unique_ptr<Scratch> scratch(new Scratch);
        for (size_t i; (i = next++) < n;) {
            if (i > first_bad) continue;
            if (job(i, scratch.get(), &errors[i])) continue;
            for (size_t bad = first_bad; i < bad && !first_bad.compare_exchange_weak(bad, i);) {
            }
        }
        done(scratch.get());
    };
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < std::min(cores, n); t++) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (first_bad == n) return true;
    *error = errors[first_bad];
    return false;
}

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
        return read_labelled(set[i], &s->labels, why, [&](const uint8_t* rgba, const uint8_t* kind, int width) {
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
    bool ok = each_item(set.size(), error, job, done);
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
    return each_item(set.size(), error, [&](size_t i, Scratch* s, std::string* why) {
        PickFigures& f = (*figures)[i];
        uint32_t last = 0xffffffff;
        bool in = false;
        return read_labelled(set[i], &s->labels, why, [&](const uint8_t* rgba, const uint8_t* kind, int width) {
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


PickFigures total(const std::vector<PickFigures>& figures)
{
    PickFigures t{0, 0, 0, 0};
    for (const PickFigures& f : figures) {
        t.object_in += f.object_in;
        t.object_out += f.object_out;
        t.background_in += f.background_in;
        t.background_out += f.background_out;
    }
    return t;
}

// A JSON string: quotes, backslashes and control characters escaped, and
// bytes that are not UTF-8 replaced by U+FFFD, so that any file name makes
// valid JSON.
std::string json_string(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = n > 0 && i + n <= s.size();
        for (size_t k = 1; valid && k < n; k++) valid = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
        if (!valid) {
            out += "\\ufffd";
            i++;
        } else if (c == '"' || c == '\\') {
            out += '\\', out += char(c), i++;
        } else if (c < 0x20) {
            char e[8];
            snprintf(e, sizeof e, "\\u%04x", c);
            out += e, i++;
        } else {
            out.append(s, i, n), i += n;
        }
    }
    return out + "\"";
}

std::string percent(uint64_t part, uint64_t whole)
{
    char t[32];
    snprintf(t, sizeof t, "%.1f", whole ? 100.0 * double(part) / double(whole) : 0.0);
    return t;
}

std::string json_figures(const PickFigures& f)
{
    auto n = [](uint64_t v) { return std::to_string(v); };
    return "{\"precision\": " + percent(f.object_in, f.object_in + f.background_in) +
           ", \"recall\": " + percent(f.object_in, f.object_in + f.object_out) + ", \"object_in\": " +
           n(f.object_in) + ", \"object_out\": " + n(f.object_out) + ", \"background_in\": " + n(f.background_in) +
           ", \"background_out\": " + n(f.background_out) + "}";
}

std::string json_bounds(const HsvRange& r)
{
    Bounds8 box[2];
    int n = opencv_bounds(r, box);
    std::string out = "[";
    for (int i = 0; i < n; i++) {
        char t[80];
        snprintf(t, sizeof t, "%s[%d, %d, %d, %d, %d, %d]", i ? ", " : "", box[i].lo[0], box[i].lo[1], box[i].lo[2],
                 box[i].hi[0], box[i].hi[1], box[i].hi[2]);
        out += t;
    }
    return out + "]";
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
