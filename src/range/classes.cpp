/*
 * Learns, tests and applies colour ranges for named classes. train_classes counts every labelled
 * pixel of the training and test pictures by colour and kind, the pictures spread over the cores
 * (count_picture into each core's KindScratch, merge into shared KindCounts under a lock), learns
 * each class's range against every other labelled colour, then reports figures, overlap and a
 * confusion table as text or JSON. fit_classes learns the ranges from picks instead. apply_classes
 * reads a classes file, measures each range's share of one picture, and can write a label map
 * through MapWriter, whose worker thread labels and compresses rows while the picture is still
 * being read.
 */
#include "range/classes.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <thread>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "colour/classes.h"
#include "colour/learn.h"
#include "colour/picks.h"
#include "colour/printable.h"
#include "image/classes_file.h"
#include "image/colour_tally.h"
#include "image/image_file.h"
#include "image/labeller.h"
#include "image/png_file.h"
#include "image/range_count.h"
#include "range/labelled.h"

namespace {

// Labelled pixels counted by colour and kind: kind 0 the background, k the
// k-th class. Colours in increasing order, each with 'kinds' counts.
struct KindCounts {
    // classes + 1, the background being kind 0.
    int kinds = 0;
    std::vector<uint32_t> rgb;
    // Flat: colour i's counts sit at i*kinds..i*kinds+kinds-1, so with 3 kinds colour 2's are at
    // 6, 7 and 8.
    std::vector<uint32_t> count;  // kinds a colour
    std::vector<uint64_t> pixels;  // of each kind

    const uint32_t* of(size_t i) const { return count.data() + i * size_t(kinds); }
};

// What a core keeps from one picture to the next: the labels, a tally a kind
// (made when its first pixel comes) and the row's pixels of each kind.
struct KindScratch {
    Labels labels;
    // Null for a kind none of this core's pixels have had.
    std::vector<std::unique_ptr<ColourTally>> tally;
    // One row buffer a kind, each pixel packed into four bytes.
    std::vector<std::vector<uint32_t>> row;
};

// Counts a labelled picture's rows into the core's tallies; unlabelled and
// fully transparent pixels are left out.
bool count_picture(const Labelled& item, int classes, KindScratch* s, std::string* error)
{
    // One more than the classes, for the background.
    int kinds = classes + 1;
    // Sized on first use only, so a scratch's tallies keep adding up over every picture its core
    // counts; the per-picture pass in train_classes clears them first to count one picture alone.
    if (s->tally.empty()) {
        s->tally.resize(size_t(kinds));
        s->row.resize(size_t(kinds));
    }
    // end[k] is where the next pixel of kind k goes in its row buffer.
    std::vector<uint32_t*> end(static_cast<size_t>(kinds));
    return read_labelled_rows(item, &s->labels, classes, error, [&](const uint8_t* rgba, const uint8_t* kind, int width) {
        for (int k = 0; k < kinds; k++) {
            s->row[size_t(k)].resize(size_t(width));
            end[size_t(k)] = s->row[size_t(k)].data();
        }
        for (int x = 0; x < width; x++, rgba += 4) {
            if (kind[x] == kUnlabelledLevel || rgba[3] == 0) continue;
            // The four RGBA bytes fill one packed slot of the pixel's kind.
            memcpy(end[kind[x]]++, rgba, 4);
        }
        for (int k = 0; k < kinds; k++) {
            // n is how many pixels of kind k this row had.
            int n = int(end[size_t(k)] - s->row[size_t(k)].data());
            if (n == 0) continue;
            std::unique_ptr<ColourTally>& t = s->tally[size_t(k)];
            // A tally is made only once its kind has a pixel, which keeps merge's null check
            // meaningful.
            if (!t) {
                t.reset(new ColourTally);
                t->clear();
            }
            t->add_row(reinterpret_cast<const uint8_t*>(s->row[size_t(k)].data()), n);
        }
    });
}

// Adds a core's tallies (each finished, in colour order) to the counts.
void merge(KindCounts* c, KindScratch* s)
{
    // A k-way merge of the counts' colour list with each kind's tally, all in increasing colour
    // order.
    int kinds = c->kinds;
    std::vector<const ColourTally*> t(size_t(kinds), nullptr);
    std::vector<size_t> at(size_t(kinds), 0);
    for (int k = 0; k < kinds; k++)
        if (k < int(s->tally.size()) && s->tally[size_t(k)]) {
            s->tally[size_t(k)]->finish();
            t[size_t(k)] = s->tally[size_t(k)].get();
            // Kind totals are added before the merge loop, and the totals are carried into out
            // below.
            c->pixels[size_t(k)] += t[size_t(k)]->pixels();
        }
    KindCounts out;
    out.kinds = kinds;
    out.pixels = c->pixels;
    size_t a = 0;
    // kEnd stands for "no colour left" in a source; the loop stops when the counts and every tally
    // have run out.
    const uint32_t kEnd = 1u << 24;
    // Each step takes the smallest next colour of all sources. With counts {5, 9} and kind 1's
    // tally {5, 7}: 5 copies its counts and adds the tally's, 7 starts at zero and gets the
    // tally's, 9 copies its counts.
    for (;;) {
        uint32_t colour = a < c->rgb.size() ? c->rgb[a] : kEnd;
        for (int k = 0; k < kinds; k++)
            if (t[size_t(k)] && at[size_t(k)] < t[size_t(k)]->size())
                colour = std::min(colour, t[size_t(k)]->rgb()[at[size_t(k)]]);
        if (colour == kEnd) break;
        out.rgb.push_back(colour);
        size_t base = out.count.size();
        // A colour the counts already had keeps its row; a new one starts with zeros.
        if (a < c->rgb.size() && c->rgb[a] == colour)
            out.count.insert(out.count.end(), c->of(a), c->of(a) + kinds), a++;
        else
            out.count.resize(base + size_t(kinds), 0);
        // Each tally's cursor moves only past the colour just taken, so no colour is counted
        // twice.
        for (int k = 0; k < kinds; k++)
            if (t[size_t(k)] && at[size_t(k)] < t[size_t(k)]->size() && t[size_t(k)]->rgb()[at[size_t(k)]] == colour)
                out.count[base + size_t(k)] += t[size_t(k)]->count()[at[size_t(k)]++];
    }
    *c = std::move(out);
}

// Every labelled pixel of the set counted by colour and kind.
bool count_set(const std::vector<Labelled>& set, int classes, KindCounts* counts, std::string* error)
{
    // pixels is zeroed here, since merge only adds to it.
    counts->kinds = classes + 1;
    counts->pixels.assign(size_t(classes + 1), 0);
    std::mutex lock;
    bool ok = each_item<KindScratch>(
        set.size(), error, [&](size_t i, KindScratch* s, std::string* why) { return count_picture(set[i], classes, s, why); },
        [&](KindScratch* s) {
            // Cores finishing at once would otherwise merge into the same counts together.
            std::lock_guard<std::mutex> hold(lock);
            merge(counts, s);
        });
    if (!ok) return false;
    uint64_t labelled = 0;
    for (uint64_t p : counts->pixels) labelled += p;
    // Above this total, the 32-bit per-colour sums in learn_classes could overflow, so the set is
    // refused instead.
    if (labelled > UINT32_MAX) {
        *error = "more than 4294967295 labelled pixels: train on fewer pictures";
        return false;
    }
    return true;
}

// How the ranges do on counted pixels: each class's figures (its pixels
// against every other labelled pixel), the confusion table (for each kind,
// the pixels each class's range takes, then those no range takes), and the
// pixels in more than one range.
struct ClassFigures {
    // figures[r] is class r, which is kind r+1.
    std::vector<PickFigures> figures;           // a class
    std::vector<std::vector<uint64_t>> confusion;  // [kind][class, then none]
    uint64_t overlap = 0;
};

ClassFigures figures_of(const KindCounts& c, const std::vector<HsvRange>& ranges)
{
    // n classes, and kinds = n + 1 with the background.
    size_t n = ranges.size(), kinds = size_t(c.kinds);
    ClassFigures f;
    f.figures.assign(n, PickFigures{0, 0, 0, 0});
    // Each kind's row has one column a class's range and a last one for pixels no range takes.
    f.confusion.assign(kinds, std::vector<uint64_t>(n + 1, 0));
    std::vector<char> in(n);
    for (size_t i = 0; i < c.rgb.size(); i++) {
        const uint32_t* count = c.of(i);
        uint64_t all = 0;
        for (size_t k = 0; k < kinds; k++) all += count[k];
        size_t held = 0;
        // held counts the ranges holding this colour; in[r] records which.
        for (size_t r = 0; r < n; r++) held += in[r] = colour_in_range(ranges[r], c.rgb[i]);
        // Every kind's pixels of the colour count, background included.
        if (held > 1) f.overlap += all;
        for (size_t k = 0; k < kinds; k++) {
            if (held == 0) f.confusion[k][n] += count[k];
            // A colour in two ranges is counted in both columns, so a row may sum to more than its
            // kind's pixels.
            for (size_t r = 0; r < n; r++)
                if (in[r]) f.confusion[k][r] += count[k];
        }
        for (size_t r = 0; r < n; r++) {
            // own is the class's pixels, other every other labelled pixel, other classes included:
            // counts {background 10, class 0: 3, class 1: 2} in range 0 add 3 to object_in and 12
            // to background_in.
            uint64_t own = count[r + 1], other = all - own;
            PickFigures& p = f.figures[r];
            (in[r] ? p.object_in : p.object_out) += own;
            (in[r] ? p.background_in : p.background_out) += other;
        }
    }
    return f;
}

// The pixels of a tallied picture in more than one class's range.
uint64_t overlap_of(const ColourTally& tally, const std::vector<HsvRange>& ranges)
{
    uint64_t overlap = 0;
    for (size_t i = 0; i < tally.size(); i++) {
        int held = 0;
        // Stops at two ranges, since only "more than one" matters.
        for (size_t r = 0; r < ranges.size() && held < 2; r++) held += colour_in_range(ranges[r], tally.rgb()[i]);
        if (held > 1) overlap += tally.count()[i];
    }
    return overlap;
}

// "overlap: N pixels in more than one class's range", and the set's name.
std::string overlap_line(const char* set, uint64_t n)
{
    // set follows "range": " (train)", " (test)" or "".
    return "overlap: " + std::to_string(n) + " pixels in more than one class's range" + set + "\n";
}

std::string share_line(const std::string& name, uint64_t in, uint64_t all)
{
    char t[100];
    // A zero total gives 0.0% instead of dividing by zero; 25 of 200 gives 12.5%.
    snprintf(t, sizeof t, ": %llu of %llu pixels inside (%.1f%%)\n", (unsigned long long)in, (unsigned long long)all,
             all ? 100.0 * double(in) / double(all) : 0.0);
    return name + t;
}

std::string colour_hex(uint32_t rgb)
{
    char t[8];
    // Masked to 24 bits, so '#', six digits and the terminator fit the 8 bytes.
    snprintf(t, sizeof t, "#%06x", unsigned(rgb & 0xffffff));
    return t;
}

// The classes learnt, as a classes file gives them.
ColourClasses classes_of(const std::vector<std::string>& names, const std::vector<Learnt>& learnt, Units units)
{
    ColourClasses c;
    c.units = units;
    // Names and learnt ranges are paired by index.
    for (size_t k = 0; k < names.size(); k++) c.list.push_back(ColourClass{names[k], learnt[k].range});
    return c;
}

// The notes on a class's range, each line headed by its name.
std::string notes_of(const std::string& name, const Learnt& s, const char* what)
{
    std::string notes;
    // Each note is its own line headed by the class's name.
    if (!s.separates)
        notes += name + ": no range tells its " + what + " apart better than the one fitted to its colours\n";
    if (!s.exact) notes += name + ": " + search_note(s) + "\n";
    return notes;
}

// Learns each class's range from its colours against every other labelled
// colour, the classes spread over the cores; fails naming a class that has
// none.
bool learn_classes(const KindCounts& c, const RangeOptions& o, const char* where, std::vector<Learnt>* learnt,
                   std::string* notes, std::string* error)
{
    size_t n = o.class_names.size();
    // A class with no labelled pixel has nothing to learn from, so the whole run fails; the
    // message gives its label k+1.
    for (size_t k = 0; k < n; k++)
        if (c.pixels[k + 1] == 0) {
            *error = std::string("no ") + where + " pixel is labelled " + std::to_string(k + 1) + " ('" +
                     printable(o.class_names[k]) + "')";
            return false;
        }
    learnt->assign(n, Learnt{});
    // Threads take class indices from this shared counter until n, so each class is learnt once,
    // into its own slot of learnt, with no lock.
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each thread keeps its own colour list and refills it for every class it takes.
        std::vector<PickedColour> colours(c.rgb.size());
        for (size_t k; (k = next++) < n;) {
            for (size_t i = 0; i < c.rgb.size(); i++) {
                const uint32_t* count = c.of(i);
                uint32_t all = 0;
                for (int j = 0; j < c.kinds; j++) all += count[j];
                // The class's pixels of a colour as the object, all others labelled as the
                // background; count_set's limit keeps these 32-bit sums from overflowing.
                colours[i] = PickedColour{c.rgb[i], count[k + 1], all - count[k + 1]};
            }
            (*learnt)[k] = learn_range(colours.data(), colours.size(), o.tolerance, o.units);
        }
    };
    // hardware_concurrency may report 0, so at least one core is assumed. With 8 cores and 3
    // classes, two threads start and the caller is the third.
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < std::min(cores, n); t++) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    // Notes are added after the joins, in class order, whatever order the threads finished in.
    for (size_t k = 0; k < n; k++) *notes += notes_of(printable(o.class_names[k]), (*learnt)[k], "labelled pixels");
    return true;
}

std::string json_confusion(const ClassFigures& f, const std::vector<std::string>& names)
{
    // "labels" names each kind's row, background first; "ranges" names each column, null being no
    // range.
    std::string out = "{\"labels\": [\"background\"";
    for (const std::string& n : names) out += ", " + json_string(n);
    out += "], \"ranges\": [";
    for (const std::string& n : names) out += json_string(n) + ", ";
    out += "null], \"pixels\": [";
    for (size_t k = 0; k < f.confusion.size(); k++) {
        out += k ? ", [" : "[";
        for (size_t r = 0; r < f.confusion[k].size(); r++) out += (r ? ", " : "") + std::to_string(f.confusion[k][r]);
        out += "]";
    }
    return out + "]}";
}

bool save(const RangeOptions& o, const ColourClasses& c, std::string* error)
{
    // No --save-classes file means nothing to write, and that is not a failure.
    return o.save_classes.empty() || write_text_file(o.save_classes, classes_text(c), error);
}

// The label map written on another core while the picture is read: rows go
// over in blocks, two at most waiting, and are labelled and compressed
// there, so that reading and writing overlap.
class MapWriter {
public:
    MapWriter(const ColourClasses& c, const std::string& path) : labeller_(c), path_(path)
    {
        // Palette index 0 is the colour 0, then one entry per class in the file's order.
        palette_.push_back(0);
        for (const ColourClass& k : c.list) palette_.push_back(class_colour(k.range));
    }
    // Joins the worker even when finish was never called.
    ~MapWriter() { stop(); }

    // One row of a picture 'height' rows high.
    void row(const uint8_t* rgba, int width, int height)
    {
        // The worker starts with the first row, once width and height are known.
        if (!worker_.joinable()) {
            width_ = width;
            height_ = height;
            block_.reserve(size_t(width) * 4 * kRows);
            worker_ = std::thread([this] { work(); });
        }
        block_.insert(block_.end(), rgba, rgba + size_t(width) * 4);
        // A full block of kRows rows goes over; finish hands over the last, shorter one.
        if (block_.size() == size_t(width) * 4 * kRows) hand_over();
    }

    // The file renamed into place once every row is written; false with
    // *error when it could not be.
    bool finish(std::string* error)
    {
        // Without a row the worker never started, and no file was opened.
        if (!worker_.joinable()) return true;  // no rows: nothing to write
        if (!block_.empty()) hand_over();
        // stop returns only after the worker has drained every queued block.
        stop();
        // ok_ and error_ are the worker's; they are read only after the join.
        if (ok_) ok_ = map_.finish(&error_);
        if (!ok_) *error = error_;
        return ok_;
    }

private:
    static constexpr size_t kRows = 64;

    void hand_over()
    {
        std::unique_lock<std::mutex> hold(lock_);
        // Waits while two blocks are queued, which bounds the memory held to a few blocks.
        moved_.wait(hold, [this] { return full_.size() < 2; });
        full_.push_back(std::move(block_));
        // A buffer the worker has emptied is reused when one is spare; clear keeps its capacity.
        if (!spare_.empty()) {
            block_ = std::move(spare_.back());
            spare_.pop_back();
        }
        block_.clear();
        // Wakes the worker, which waits for a block or the end.
        moved_.notify_all();
    }

    void stop()
    {
        if (!worker_.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Set under the lock so the worker's wait cannot miss it.
            ending_ = true;
        }
        moved_.notify_all();
        worker_.join();
    }

    void work()
    {
        // The file is opened on the worker thread; a failure leaves ok_ false and the rows are
        // then only drained.
        ok_ = map_.open_palette(path_, width_, height_, palette_.data(), int(palette_.size()), &error_);
        std::vector<uint8_t> labels(static_cast<size_t>(width_));
        for (;;) {
            std::vector<uint8_t> rows;
            {
                std::unique_lock<std::mutex> hold(lock_);
                moved_.wait(hold, [this] { return !full_.empty() || ending_; });
                // Returns only when ending and no block is left, so no queued row is lost.
                if (full_.empty()) return;
                rows = std::move(full_.front());
                full_.pop_front();
                // Wakes hand_over, which may be waiting for room in the queue.
                moved_.notify_all();
            }
            // Once a row fails no more are labelled, but blocks are still taken, so the reader
            // never blocks forever.
            for (size_t at = 0; ok_ && at < rows.size(); at += size_t(width_) * 4) {
                labeller_.row(rows.data() + at, width_, labels.data());
                map_.row(labels.data());
            }
            std::lock_guard<std::mutex> hold(lock_);
            // The emptied buffer goes back for hand_over to reuse.
            spare_.push_back(std::move(rows));
        }
    }

    Labeller labeller_;
    std::string path_;
    std::vector<uint32_t> palette_;
    PngStream map_;
    int width_ = 0, height_ = 0;
    bool ok_ = true;
    std::string error_;
    std::vector<uint8_t> block_;
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable moved_;
    std::deque<std::vector<uint8_t>> full_;
    std::vector<std::vector<uint8_t>> spare_;
    bool ending_ = false;
};

}  // namespace

Training train_classes(const RangeOptions& o)
{
    Training t;
    // Returns the result so far with its status: 2 where input could not be read or learnt from, 1
    // where a file could not be written.
    auto failed = [&t](int status) {
        t.status = status;
        return t;
    };
    int classes = int(o.class_names.size());
    KindCounts train, test;
    if (!count_set(o.train, classes, &train, &t.error)) return failed(2);
    std::vector<Learnt> learnt;
    if (!learn_classes(train, o, "training", &learnt, &t.notes, &t.error)) return failed(2);
    std::vector<HsvRange> ranges;
    for (const Learnt& s : learnt) ranges.push_back(s.range);
    ClassFigures trained = figures_of(train, ranges), tested;
    // The training counts are no longer needed once their figures are made, so they are freed
    // before the test set is counted.
    train = KindCounts();
    if (!o.test.empty()) {
        if (!count_set(o.test, classes, &test, &t.error)) return failed(2);
        tested = figures_of(test, ranges);
    }
    // Each picture counted on its own, on every core.
    std::vector<ClassFigures> each[2];
    // Runs only with --per-picture: pass 0 the training set, pass 1 the test set.
    for (int pass = 0; pass < 2 && o.per_picture; pass++) {
        const std::vector<Labelled>& set = pass ? o.test : o.train;
        each[pass].resize(set.size());
        bool ok = each_item<KindScratch>(
            set.size(), &t.error,
            [&](size_t i, KindScratch* s, std::string* why) {
                // Drops the tallies this core kept from its last picture, so each picture's
                // figures are its own.
                s->tally.clear();
                if (!count_picture(set[i], classes, s, why)) return false;
                KindCounts c;
                c.kinds = classes + 1;
                c.pixels.assign(size_t(classes + 1), 0);
                merge(&c, s);
                each[pass][i] = figures_of(c, ranges);
                return true;
            },
            [](KindScratch*) {});
        if (!ok) return failed(2);
    }
    ColourClasses result = classes_of(o.class_names, learnt, o.units);
    // The classes file is written before any report is built, and a failure writing it fails the
    // run.
    if (!save(o, result, &t.error)) return failed(1);

    // Text: each class's range, its train and test figures, the overlaps, then one line a picture
    // and class.
    if (!o.json) {
        for (size_t k = 0; k < learnt.size(); k++) t.out += o.class_names[k] + " " + learnt[k].text + "\n";
        for (size_t k = 0; k < learnt.size(); k++) {
            t.out += o.class_names[k] + " train: " + figures_text(trained.figures[k]) + "\n";
            if (!o.test.empty()) t.out += o.class_names[k] + " test: " + figures_text(tested.figures[k]) + "\n";
        }
        t.out += overlap_line(" (train)", trained.overlap);
        if (!o.test.empty()) t.out += overlap_line(" (test)", tested.overlap);
        for (int pass = 0; pass < 2 && o.per_picture; pass++) {
            const std::vector<Labelled>& set = pass ? o.test : o.train;
            for (size_t i = 0; i < set.size(); i++)
                for (size_t k = 0; k < learnt.size(); k++)
                    t.out += set[i].picture + " " + o.class_names[k] + ": " + figures_text(each[pass][i].figures[k]) + "\n";
        }
        return t;
    }
    // JSON: the units, each class with its label, range, bounds, colour and figures, then overlap,
    // confusion and, with --per-picture, each picture.
    t.out = "{\"units\": " + json_string(units_name(o.units)) + ", \"classes\": [";
    for (size_t k = 0; k < learnt.size(); k++) {
        const Learnt& s = learnt[k];
        t.out += std::string(k ? ", " : "") + "{\"name\": " + json_string(o.class_names[k]) + ", \"label\": " +
                 std::to_string(k + 1) + ", \"range\": " + json_string(s.text) + ", \"opencv\": " + json_bounds(s.range) +
                 ", \"colour\": \"" + colour_hex(class_colour(s.range)) + "\", \"exact\": " + (s.exact ? "true" : "false") +
                 ", \"separates\": " + (s.separates ? "true" : "false") + ", \"train\": " + json_figures(trained.figures[k]);
        if (!o.test.empty()) t.out += ", \"test\": " + json_figures(tested.figures[k]);
        t.out += "}";
    }
    t.out += "], \"overlap\": {\"train\": " + std::to_string(trained.overlap);
    if (!o.test.empty()) t.out += ", \"test\": " + std::to_string(tested.overlap);
    t.out += "}, \"confusion\": {\"train\": " + json_confusion(trained, o.class_names);
    if (!o.test.empty()) t.out += ", \"test\": " + json_confusion(tested, o.class_names);
    t.out += "}";
    if (o.per_picture) {
        t.out += ", \"pictures\": [";
        for (int pass = 0; pass < 2; pass++) {
            const std::vector<Labelled>& set = pass ? o.test : o.train;
            for (size_t i = 0; i < set.size(); i++) {
                if (pass || i) t.out += ", ";
                t.out += "{\"picture\": " + json_string(set[i].picture) + ", \"labels\": " + json_string(set[i].mask) +
                         ", \"set\": \"" + (pass ? "test" : "train") + "\", \"figures\": {";
                for (size_t k = 0; k < learnt.size(); k++)
                    t.out += (k ? ", " : "") + json_string(o.class_names[k]) + ": " + json_figures(each[pass][i].figures[k]);
                t.out += "}, \"overlap\": " + std::to_string(each[pass][i].overlap) +
                         ", \"confusion\": " + json_confusion(each[pass][i], o.class_names) + "}";
            }
        }
        t.out += "]";
    }
    t.out += "}\n";
    return t;
}

Training fit_classes(const RangeOptions& o)
{
    Training t;
    auto failed = [&t](int status) {
        t.status = status;
        return t;
    };
    size_t classes = o.class_names.size();
    ColourTally tally;
    tally.clear();
    // A table a class: its picks the object, every other class's and the
    // --not picks the background.
    std::vector<PickTable> picked(classes);
    for (PickTable& p : picked) clear_picks(&p);
    std::vector<uint8_t> kinds;
    for (const PickGroup& g : o.groups) {
        int y = 0;
        ImageInfo info;
        bool ok = read_image(
            g.picture,
            [&](const uint8_t* rgba, int width) {
                tally.add_row(rgba, width);
                // Each row is marked once for each class: that class's picks as the object, every
                // other class's and the background picks as the background.
                for (size_t k = 0; k < classes; k++) {
                    kinds.assign(size_t(width), 0);
                    mark_row(g.background, y, width, kPickBackground, kinds.data());
                    for (size_t j = 0; j < classes; j++)
                        mark_row(g.classes[j], y, width, j == k ? kPickObject : kPickBackground, kinds.data());
                    pick_row(&picked[k], rgba, kinds.data(), width);
                }
                // y is the row mark_row matches the picks' y against.
                y++;
            },
            &info, &t.error);
        if (!ok) return failed(2);
        // Picks are checked against the picture's size only after reading it, since that is when
        // the size is known.
        auto outside = [&](const std::vector<Pick>& picks) {
            for (const Pick& p : picks)
                if (p.x >= info.width || p.y >= info.height) {
                    // The picture is named only when more than one picture has picks.
                    t.error = (o.groups.size() > 1 ? g.picture + ": " : std::string()) + "pick " + std::to_string(p.x) +
                              "," + std::to_string(p.y) + " is outside the picture (" + std::to_string(info.width) +
                              " x " + std::to_string(info.height) + ")";
                    return true;
                }
            return false;
        };
        if (outside(g.background)) return failed(2);
        for (const std::vector<Pick>& picks : g.classes)
            if (outside(picks)) return failed(2);
    }
    tally.finish();
    std::vector<Learnt> learnt;
    for (size_t k = 0; k < classes; k++) {
        std::string name = "class '" + printable(o.class_names[k]) + "'";
        // A class whose picks leave no colour to fit fails the whole run.
        switch (pick_refusal(picked[k])) {
        case kAllBoth:
            t.error = name + ": its picks are all picked as another class or as background too";
            return failed(2);
        case kNoObject:
            t.error = name + ": its picked pixels are all fully transparent: no colour to fit";
            return failed(2);
        case kPicksFit:
            break;
        }
        std::vector<PickedColour> colours = picked_colours(picked[k]);
        learnt.push_back(learn_range(colours.data(), colours.size(), o.tolerance, o.units));
        t.notes += notes_of(printable(o.class_names[k]), learnt.back(), "picks");
    }
    ColourClasses result = classes_of(o.class_names, learnt, o.units);
    if (!save(o, result, &t.error)) return failed(1);

    std::vector<HsvRange> ranges;
    for (size_t k = 0; k < classes; k++) t.out += o.class_names[k] + " " + learnt[k].text + "\n";
    for (size_t k = 0; k < classes; k++)
        if (learnt[k].background) t.out += o.class_names[k] + " picks: " + figures_text(learnt[k].figures) + "\n";
    // One tally holds every picture's pixels, so each share is over all the pictures together.
    RangeCount count(tally);
    for (size_t k = 0; k < classes; k++) {
        ranges.push_back(learnt[k].range);
        t.out += share_line(o.class_names[k], count.pixels_in(learnt[k].range, nullptr), tally.pixels());
    }
    t.out += overlap_line("", overlap_of(tally, ranges));
    return t;
}

Training apply_classes(const RangeOptions& o)
{
    Training t;
    auto failed = [&t](int status) {
        t.status = status;
        return t;
    };
    ColourClasses c;
    if (!read_classes_file(o.classes_file, &c, &t.error)) return failed(2);
    ColourTally tally;
    tally.clear();
    std::unique_ptr<MapWriter> map;
    // The label map is written only when --labels-out is given.
    if (!o.labels_out.empty()) map.reset(new MapWriter(c, o.labels_out));
    ImageInfo info;
    bool read = read_image(
        o.picture,
        [&](const uint8_t* rgba, int width) {
            tally.add_row(rgba, width);
            if (map) map->row(rgba, width, info.height);
        },
        &info, &t.error);
    if (!read) return failed(2);  // the map's temporary file goes with 'map'
    std::string map_error;
    // A map that could not be written fails with status 1, after the picture was read.
    if (map && !map->finish(&map_error)) {
        t.error = map_error;
        return failed(1);
    }
    tally.finish();
    RangeCount count(tally);
    std::vector<HsvRange> ranges;
    // Shares and overlap are measured over the picture's pixels as tallied, one line a class in
    // the file's order.
    for (const ColourClass& k : c.list) {
        ranges.push_back(k.range);
        t.out += share_line(k.name, count.pixels_in(k.range, nullptr), tally.pixels());
    }
    t.out += overlap_line("", overlap_of(tally, ranges));
    return t;
}
