#include "colour/separate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "colour/colour_text.h"

PickFigures count_picks(const HsvRange& r, const PickedColour* picks, size_t n)
{
    PickFigures f{0, 0, 0, 0};
    for (size_t i = 0; i < n; i++) {
        const PickedColour& p = picks[i];
        double h, s, v;
        rgb_to_hsv(int(p.rgb >> 16 & 255), int(p.rgb >> 8 & 255), int(p.rgb & 255), &h, &s, &v);
        if (in_range(r, h, s, v)) {
            f.object_in += p.object;
            f.background_in += p.background;
        } else {
            f.object_out += p.object;
            f.background_out += p.background;
        }
    }
    return f;
}

namespace {

using u128 = unsigned __int128;

// F1 = 2 TP / (TP + FP + O), O every object pixel: a's beats b's when
// TPa (TPb + FPb + O) > TPb (TPa + FPa + O), in 128 bits.
bool higher(uint64_t tpa, uint64_t fpa, uint64_t tpb, uint64_t fpb, uint64_t o)
{
    return u128(tpa) * (u128(tpb) + fpb + o) > u128(tpb) * (u128(tpa) + fpa + o);
}

}  // namespace

bool scores_higher(const PickFigures& a, const PickFigures& b)
{
    return higher(a.object_in, a.background_in, b.object_in, b.background_in, a.object_in + a.object_out);
}

std::string figures_text(const PickFigures& f)
{
    uint64_t in = f.object_in + f.background_in, object = f.object_in + f.object_out;
    char text[64];
    snprintf(text, sizeof text, "precision %.1f%% recall %.1f%%", in ? 100.0 * f.object_in / in : 0.0,
             object ? 100.0 * f.object_in / object : 0.0);
    return text;
}

namespace {

// Ends are multiples of half a unit. A value x lies in cell 2k when 2x is
// the whole number k, else in cell 2k + 1 (k = floor(2x)); the range
// [a/2, b/2] then holds x exactly when its cell is in [2a, 2b], and an end
// written as cell c is the value c / 4.
int cell(double x)
{
    double twice = 2.0 * x, k = std::floor(twice);
    return twice == k ? 2 * int(k) : 2 * int(k) + 1;
}

// Hue cells 0..1439 hold [0, 360); cell 1440 is the end 360, which no hue
// reaches, so that 340-360 and 340-0 stay apart. A band's end is unrolled
// past its start: an end e >= kTurn stands for e - kTurn, and the band
// [start, e] holds hue cell x when it holds x or x + kTurn.
constexpr int kHueCells = 1440, kTurn = 1441;

// A colour (or colours sharing cells) and where it lies among the candidate
// ends: the band (i, j) holds it when (i <= hp && j >= hq) || j >= hq2; the
// saturation ends (i, j) when i <= sp && j >= sq; the value's likewise.
struct Point {
    int hp, hq, hq2, sp, sq, vp, vq;
    uint64_t object, background;
};

// Indices into the candidate ends: 0 the band's start, 1 its end, 2 and 3
// saturation's, 4 and 5 value's.
struct Ends {
    int e[6];
};

inline bool holds(const Point& p, const int* e)
{
    return ((e[0] <= p.hp && e[1] >= p.hq) || e[1] >= p.hq2) && e[2] <= p.sp && e[3] >= p.sq && e[4] <= p.vp &&
           e[5] >= p.vq;
}

// A set of ranges: each end's index in [lo, hi]. Every range of the set
// holds what its smallest range (starts at hi, ends at lo) holds, and holds
// nothing its largest (starts at lo, ends at hi) does not.
struct Span {
    int lo[6], hi[6];
    Ends smallest() const { return {{hi[0], lo[1], hi[2], lo[3], hi[4], lo[5]}}; }
    Ends largest() const { return {{lo[0], hi[1], lo[2], hi[3], lo[4], hi[5]}}; }
};

struct Search {
    std::vector<int> lower[3], upper[3];  // candidate ends as cells, ascending; upper[0] unrolled
    std::vector<Point> points;
    std::vector<int> order;  // points by index; each span's undecided ones first
    uint64_t object = 0;     // every object pixel
    bool found = false;
    uint64_t best_tp = 0, best_fp = 0;
    Ends best{};

    // Whether one range can be written: a band no longer than a turn (a
    // wrapping one ends before it starts), low ends below high ones.
    bool writable(const Ends& x) const
    {
        int band = upper[0][x.e[1]] - lower[0][x.e[0]];
        return band >= 0 && band < kTurn && lower[1][x.e[2]] <= upper[1][x.e[3]] &&
               lower[2][x.e[4]] <= upper[2][x.e[5]];
    }

    // Whether the set may hold a writable range.
    bool possible(const Span& s) const
    {
        return upper[0][s.hi[1]] >= lower[0][s.lo[0]] && upper[0][s.lo[1]] - lower[0][s.hi[0]] < kTurn &&
               lower[1][s.lo[2]] <= upper[1][s.hi[3]] && lower[2][s.lo[4]] <= upper[2][s.hi[5]];
    }

    void offer(const Ends& x, uint64_t tp, uint64_t fp)
    {
        if (tp == 0 || !writable(x) || (found && !higher(tp, fp, best_tp, best_fp, object))) return;
        found = true;
        best_tp = tp, best_fp = fp, best = x;
    }

    // The undecided points order[0..n) sorted for a subset: those it holds
    // for certain, and those still undecided.
    struct Tally {
        uint64_t tp_in, fp_in, tp_open, fp_open;
    };
    Tally tally(const Span& s, int n) const
    {
        Ends in = s.smallest(), may = s.largest();
        Tally t{0, 0, 0, 0};
        for (int k = 0; k < n; k++) {
            const Point& p = points[order[k]];
            if (holds(p, in.e)) {
                t.tp_in += p.object, t.fp_in += p.background;
            } else if (holds(p, may.e)) {
                t.tp_open += p.object, t.fp_open += p.background;
            }
        }
        return t;
    }

    // Puts the points still undecided in s first among order[0..n); returns
    // their number.
    int gather(const Span& s, int n)
    {
        Ends in = s.smallest(), may = s.largest();
        int m = 0;
        for (int k = 0; k < n; k++) {
            const Point& p = points[order[k]];
            if (!holds(p, in.e) && holds(p, may.e)) std::swap(order[k], order[m++]);
        }
        return m;
    }

    // The set s, whose certain points score tp_in and fp_in and whose
    // undecided ones are order[0..n), holding tp_open and fp_open.
    void dive(const Span& s, int n, uint64_t tp_in, uint64_t fp_in, uint64_t tp_open, uint64_t fp_open)
    {
        offer(s.largest(), tp_in + tp_open, fp_in + fp_open);
        offer(s.smallest(), tp_in, fp_in);
        int k = 0;
        for (int i = 1; i < 6; i++)
            if (s.hi[i] - s.lo[i] > s.hi[k] - s.lo[k]) k = i;
        if (s.hi[k] == s.lo[k]) return;  // one range
        Span half[2] = {s, s};
        half[0].hi[k] = half[1].lo[k] = (s.lo[k] + s.hi[k]) / 2;
        half[1].lo[k]++;
        Tally t[2];
        bool open[2];
        for (int c = 0; c < 2; c++) {
            open[c] = possible(half[c]);
            if (!open[c]) continue;
            Tally d = tally(half[c], n);
            t[c] = {tp_in + d.tp_in, fp_in + d.fp_in, d.tp_open, d.fp_open};
        }
        // The half whose bound is higher first, where an incumbent is likelier.
        int first = 0;
        if (open[0] && open[1] && higher(t[1].tp_in + t[1].tp_open, t[1].fp_in, t[0].tp_in + t[0].tp_open, t[0].fp_in, object))
            first = 1;
        for (int c : {first, 1 - first}) {
            // No range of the set scores above all its object pixels that
            // may be in against only the background that must be.
            if (!open[c] || (found && !higher(t[c].tp_in + t[c].tp_open, t[c].fp_in, best_tp, best_fp, object)))
                continue;
            int m = gather(half[c], n);
            dive(half[c], m, t[c].tp_in, t[c].fp_in, t[c].tp_open, t[c].fp_open);
        }
    }
};

// Index of the last of v at most x (-1: none), and of the first at least x
// (v.size(): none).
int last_at_most(const std::vector<int>& v, int x)
{
    return int(std::upper_bound(v.begin(), v.end(), x) - v.begin()) - 1;
}
int first_at_least(const std::vector<int>& v, int x)
{
    return int(std::lower_bound(v.begin(), v.end(), x) - v.begin());
}

void sort_unique(std::vector<int>* v)
{
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
}

}  // namespace

HsvRange best_grid_range(const PickedColour* picks, size_t n)
{
    Search s;
    struct Cells {
        int c[3];
        uint64_t object, background;
    };
    std::vector<Cells> cells;
    for (size_t i = 0; i < n; i++) {
        if (picks[i].object == 0 && picks[i].background == 0) continue;
        double h, sat, val;
        rgb_to_hsv(int(picks[i].rgb >> 16 & 255), int(picks[i].rgb >> 8 & 255), int(picks[i].rgb & 255), &h, &sat,
                   &val);
        // The products in_range() compares.
        Cells c{{std::min(cell(h), kHueCells - 1), cell(sat * 100.0), cell(val * 100.0)},
                picks[i].object, picks[i].background};
        cells.push_back(c);
        s.object += c.object;
        if (c.object == 0) continue;
        // The ends that touch this colour: at or below it, at or above it.
        for (int a = 0; a < 3; a++) {
            s.lower[a].push_back(c.c[a] & ~1);
            s.upper[a].push_back(c.c[a] + (c.c[a] & 1));
        }
    }
    // The whole circle, 0-360, is a band too.
    s.lower[0].push_back(0);
    s.upper[0].push_back(kHueCells);
    for (int a = 0; a < 3; a++) {
        sort_unique(&s.lower[a]);
        sort_unique(&s.upper[a]);
    }
    size_t ends = s.upper[0].size();
    for (size_t i = 0; i < ends; i++) s.upper[0].push_back(s.upper[0][i] + kTurn);

    // Colours that share cells are one point; background colours no range
    // of the candidates can hold are left out.
    std::sort(cells.begin(), cells.end(), [](const Cells& a, const Cells& b) {
        return std::lexicographical_compare(a.c, a.c + 3, b.c, b.c + 3);
    });
    for (const Cells& c : cells) {
        Point p;
        p.hp = last_at_most(s.lower[0], c.c[0]);
        p.hq = first_at_least(s.upper[0], c.c[0]);
        p.hq2 = first_at_least(s.upper[0], c.c[0] + kTurn);
        p.sp = last_at_most(s.lower[1], c.c[1]);
        p.sq = first_at_least(s.upper[1], c.c[1]);
        p.vp = last_at_most(s.lower[2], c.c[2]);
        p.vq = first_at_least(s.upper[2], c.c[2]);
        if (p.sp < 0 || p.sq == int(s.upper[1].size()) || p.vp < 0 || p.vq == int(s.upper[2].size())) continue;
        if (!s.points.empty()) {
            Point& q = s.points.back();
            if (q.hp == p.hp && q.hq == p.hq && q.hq2 == p.hq2 && q.sp == p.sp && q.sq == p.sq && q.vp == p.vp &&
                q.vq == p.vq) {
                q.object += c.object, q.background += c.background;
                continue;
            }
        }
        p.object = c.object, p.background = c.background;
        s.points.push_back(p);
    }

    Span all;
    for (int a = 0; a < 3; a++) {
        all.lo[2 * a] = all.lo[2 * a + 1] = 0;
        all.hi[2 * a] = int(s.lower[a].size()) - 1;
        all.hi[2 * a + 1] = int(s.upper[a].size()) - 1;
    }
    s.order.resize(s.points.size());
    for (size_t i = 0; i < s.order.size(); i++) s.order[i] = int(i);
    uint64_t bg = 0;
    for (const Point& p : s.points) bg += p.background;
    s.dive(all, int(s.points.size()), 0, 0, s.object, bg);

    const Ends& b = s.best;
    int end = s.upper[0][b.e[1]];
    return HsvRange{s.lower[0][b.e[0]] / 4.0, (end < kTurn ? end : end - kTurn) / 4.0,
                    s.lower[1][b.e[2]] / 4.0, s.upper[1][b.e[3]] / 4.0,
                    s.lower[2][b.e[4]] / 4.0, s.upper[2][b.e[5]] / 4.0};
}

Separation separate(const PickedColour* picks, size_t n, const HsvTolerance& tol)
{
    std::vector<uint32_t> object;
    for (size_t i = 0; i < n; i++)
        if (picks[i].object) object.push_back(picks[i].rgb);
    Separation fit;
    fit.text = range_text(fit_range(object.data(), object.size(), tol));
    std::string error;
    parse_range(fit.text, &fit.range, &error);
    fit.figures = count_picks(fit.range, picks, n);
    fit.separates = fit.figures.background_in == 0;

    Separation best;
    best.range = best_grid_range(picks, n);
    best.text = range_text(best.range);
    parse_range(best.text, &best.range, &error);
    best.figures = count_picks(best.range, picks, n);
    best.separates = true;
    // Where they score the same, the fitted range, with its margin, as the
    // user had it before picking background.
    return scores_higher(best.figures, fit.figures) ? best : fit;
}
