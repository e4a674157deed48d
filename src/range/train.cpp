#include "range/train.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "colour/fit.h"
#include "colour/opencv.h"
#include "colour/separate.h"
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
    l->kind.clear();
    bool ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            for (int x = 0; x < width; x++) {
                const uint8_t* q = rgba + 4 * x;
                l->kind.push_back(q[3] == 0 ? 0 : (q[0] | q[1] | q[2]) ? kPickObject : kPickBackground);
            }
        },
        &info, error);
    l->width = info.width;
    l->height = info.height;
    return ok;
}

// Reads a labelled picture, calling each(rgb, kind) for every labelled
// pixel that has a colour.
template <typename Each>
bool read_labelled(const Labelled& item, Labels* labels, std::string* error, Each each)
{
    if (!read_labels(item.mask, labels, error)) return false;
    ImageInfo info;
    bool same = true;
    int y = 0;
    bool ok = read_image(
        item.picture,
        [&](const uint8_t* rgba, int width) {
            same = same && info.width == labels->width && info.height == labels->height;
            if (!same) return;
            const uint8_t* kind = labels->kind.data() + size_t(y++) * size_t(width);
            for (int x = 0; x < width; x++) {
                const uint8_t* q = rgba + 4 * x;
                if (kind[x] != 0 && q[3] != 0) each(uint32_t(q[0]) << 16 | q[1] << 8 | q[2], kind[x]);
            }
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

// Runs job(i, labels, error) for the items 0..n-1 on every core, each core
// taking the next item as it finishes one, so that no more pictures are in
// memory than there are cores. Returns the first item's error in the
// list's order, if any; items after a failed one are skipped.
template <typename Job>
bool each_item(size_t n, std::string* error, Job job)
{
    std::atomic<size_t> next{0}, first_bad{n};
    std::vector<std::string> errors(n);
    auto work = [&] {
        Labels labels;
        for (size_t i; (i = next++) < n;) {
            if (i > first_bad) continue;
            if (job(i, &labels, &errors[i])) continue;
            for (size_t bad = first_bad; i < bad && !first_bad.compare_exchange_weak(bad, i);) {
            }
        }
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

// Each colour's labelled pixels over a set, as one word: the object's in
// the high half, the background's in the low one. Filled from every core.
struct Counts {
    struct Free {
        void operator()(uint64_t* p) const { free(p); }
    };
    std::unique_ptr<uint64_t[], Free> word{static_cast<uint64_t*>(calloc(size_t(1) << 24, sizeof(uint64_t)))};
};

bool count_set(const std::vector<Labelled>& set, std::vector<PickedColour>* colours, std::string* error)
{
    Counts counts;
    if (!counts.word) {
        *error = "not enough memory for the colours' counts";
        return false;
    }
    std::atomic<uint64_t> object{0}, background{0};
    uint64_t* word = counts.word.get();
    bool ok = each_item(set.size(), error, [&](size_t i, Labels* labels, std::string* why) {
        uint64_t o = 0, b = 0;
        bool read = read_labelled(set[i], labels, why, [&](uint32_t rgb, uint8_t kind) {
            uint64_t one = kind == kPickObject ? uint64_t(1) << 32 : 1;
            __atomic_fetch_add(&word[rgb], one, __ATOMIC_RELAXED);
            (kind == kPickObject ? o : b)++;
        });
        object += o;
        background += b;
        return read;
    });
    if (!ok) return false;
    if (object > UINT32_MAX || background > UINT32_MAX) {
        *error = "more than 4294967295 labelled pixels of one kind: train on fewer pictures";
        return false;
    }
    if (object == 0) {
        *error = "no training pixel is the object's: every mask is black or transparent where the picture has colour";
        return false;
    }
    for (uint32_t rgb = 0; rgb < (1u << 24); rgb++)
        if (word[rgb]) colours->push_back({rgb, uint32_t(word[rgb] >> 32), uint32_t(word[rgb])});
    return true;
}

// Each item's labelled pixels against the range.
bool figures_of(const std::vector<Labelled>& set, const HsvRange& r, std::vector<PickFigures>* figures,
                std::string* error)
{
    figures->assign(set.size(), PickFigures{0, 0, 0, 0});
    return each_item(set.size(), error, [&](size_t i, Labels* labels, std::string* why) {
        PickFigures& f = (*figures)[i];
        uint32_t last = 0xffffffff;
        bool in = false;
        return read_labelled(set[i], labels, why, [&](uint32_t rgb, uint8_t kind) {
            if (rgb != last) in = colour_in_range(r, rgb), last = rgb;
            if (kind == kPickObject)
                (in ? f.object_in : f.object_out)++;
            else
                (in ? f.background_in : f.background_out)++;
        });
    });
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

    // The range: with no background labelled, the smallest one holding the
    // object's colours, as a fit without background picks gives.
    bool background = false;
    for (const PickedColour& c : colours) background = background || c.background > 0;
    std::string text;
    HsvRange range;
    bool exact = true, separates = true;
    if (background) {
        Separation s = separate(colours.data(), colours.size(), o.tolerance, o.units);
        text = s.text;
        range = s.range;
        exact = s.exact;
        separates = s.separates;
        if (!s.separates)
            t.notes += "no range tells the object's labelled pixels apart better than the one fitted to its colours\n";
        if (!s.exact) t.notes += search_note(s) + "\n";
    } else {
        std::vector<uint32_t> rgb;
        for (const PickedColour& c : colours) rgb.push_back(c.rgb);
        text = range_text(fit_range(rgb.data(), rgb.size(), o.tolerance, o.units));
        std::string error;
        parse_range(text, o.units, &range, &error);  // the text is the range as a user reads it back
    }
    PickFigures trained = count_picks(range, colours.data(), colours.size());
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
            ", \"opencv\": " + json_bounds(range) + ", \"exact\": " + (exact ? "true" : "false") +
            ", \"separates\": " + (separates ? "true" : "false") + ", \"train\": " + json_figures(trained);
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
