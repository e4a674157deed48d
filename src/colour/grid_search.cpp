#include "colour/grid_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/conversion.h"
#include "colour/hue_circle.h"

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

// In degrees, hue cells 0..1439 hold [0, 360); cell 1440 is the end 360,
// which no hue reaches, so that 340-360 and 340-0 stay apart. A band's end
// is unrolled past its start: an end e >= turn stands for e - turn, and the
// band [start, e] holds hue cell x when it holds x or x + turn. Saturation
// and value cells 0..400 hold [0, 100]. In the opencv units every value is a
// whole number n, in cell 2n, and an end is a whole number too: hue cells
// 0..2 steps - 1, and the end 'steps' (as 360), which holds what the top
// step holds; saturation and value cells 0..510.
struct Grid {
    int hue_cells, turn, sv_cells;
    double per_cell;  // an end's value per cell
    explicit Grid(Units u)
    {
        bool degrees = u == Units::kDegrees;
        hue_cells = degrees ? 1440 : 2 * hue_steps(u);
        turn = hue_cells + 1;
        sv_cells = degrees ? 401 : 511;
        per_cell = degrees ? 0.25 : 0.5;
    }
};

// The cells of a colour's hue, saturation and value: in degrees of the
// products in_range() compares.
void cells_of(uint32_t rgb, Units u, int c[3])
{
    int r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
    if (u == Units::kDegrees) {
        double h, sat, val;
        rgb_to_hsv(r, g, b, &h, &sat, &val);
        c[0] = std::min(cell(h), 1439), c[1] = cell(sat * 100.0), c[2] = cell(val * 100.0);
        return;
    }
    int h, sat, val;
    rgb_to_hsv8(r, g, b, hue_steps(u), &h, &sat, &val);
    c[0] = 2 * h, c[1] = 2 * sat, c[2] = 2 * val;
}

// A colour (or colours sharing cells) and where it lies among the candidate
// ends: the band (i, j) holds it when (i <= hp && j >= hq) || j >= hq2; the
// saturation ends (i, j) when i <= sp && j >= sq; the value's likewise.
struct Point {
    int16_t hp, hq, hq2, sp, sq, vp, vq;
    uint32_t object, background;
};

// The loops over the points go one point at a time: the web build asks its
// loops for two points to a vector operation, which these run slower.
#if defined(__clang__)
#define ONE_POINT_AT_A_TIME _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define ONE_POINT_AT_A_TIME
#endif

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

// The picked pixels of a set of ranges: those every range of it holds, and
// those some range may hold.
struct Count {
    uint64_t tp_in, fp_in, tp_open, fp_open;
};

struct Search {
    explicit Search(Units u) : grid(u) {}
    Grid grid;
    std::vector<int> lower[3], upper[3];  // candidate ends as cells, ascending; upper[0] unrolled
    // The points; a set's undecided ones first, so that a half of it takes
    // a part of the same front.
    std::vector<Point> points;
    uint64_t object = 0;  // every object pixel
    uint64_t best_tp = 0, best_fp = 0;
    Ends best{};
    // Points looked at, and where the work allowed ran out, the highest
    // score of the sets left unsearched.
    uint64_t work = 0, allowed = 0;
    double unsearched = 0;

    // Whether one range can be written: a band no longer than a turn (a
    // wrapping one ends before it starts), low ends below high ones.
    bool writable(const Ends& x) const
    {
        int band = upper[0][x.e[1]] - lower[0][x.e[0]];
        return band >= 0 && band < grid.turn && lower[1][x.e[2]] <= upper[1][x.e[3]] &&
               lower[2][x.e[4]] <= upper[2][x.e[5]];
    }

    // Whether the set may hold a writable range.
    bool possible(const Span& s) const
    {
        return upper[0][s.hi[1]] >= lower[0][s.lo[0]] && upper[0][s.lo[1]] - lower[0][s.hi[0]] < grid.turn &&
               lower[1][s.lo[2]] <= upper[1][s.hi[3]] && lower[2][s.lo[4]] <= upper[2][s.hi[5]];
    }

    void offer(const Ends& x, uint64_t tp, uint64_t fp)
    {
        // best_tp is 0 until a range is found; every range offered holds an object pixel.
        if (tp == 0 || !writable(x) || !f1_higher(tp, fp, best_tp, best_fp, object)) return;
        best_tp = tp, best_fp = fp, best = x;
    }

    // Of the set s, undecided points[0..n) of its parent, moves the ones
    // still undecided first and returns their number. Only end k differs
    // from the parent's, so one of the tests is known: the parent's largest
    // range held them all (may), its smallest none (!in).
    int gather(const Span& s, int n, bool in_known, bool may_known)
    {
        Ends in = s.smallest(), may = s.largest();
        int m = 0;
        work += n;
        ONE_POINT_AT_A_TIME
        for (int k = 0; k < n; k++) {
            const Point& p = points[k];
            bool open = (in_known || !holds(p, in.e)) && (may_known || holds(p, may.e));
            if (open) std::swap(points[k], points[m++]);
        }
        return m;
    }

    // The set s, whose certain points score tp_in and fp_in and whose
    // undecided ones are points[0..n), holding tp_open and fp_open.
    void dive(const Span& s, int n, const Count& c)
    {
        offer(s.largest(), c.tp_in + c.tp_open, c.fp_in + c.fp_open);
        offer(s.smallest(), c.tp_in, c.fp_in);
        int k = 0;
        for (int i = 1; i < 6; i++)
            if (s.hi[i] - s.lo[i] > s.hi[k] - s.lo[k]) k = i;
        if (s.hi[k] == s.lo[k]) return;  // one range
        Span half[2] = {s, s};
        half[0].hi[k] = half[1].lo[k] = (s.lo[k] + s.hi[k]) / 2;
        half[1].lo[k]++;
        // A start (k even) moves the smallest range's start in the lower
        // half and the largest's in the upper; an end, the largest's in the
        // lower half and the smallest's in the upper. The other stays the
        // parent's.
        bool start = k % 2 == 0;
        Ends in0 = half[0].smallest(), may0 = half[0].largest();
        Ends in1 = half[1].smallest(), may1 = half[1].largest();
        Count t[2] = {{c.tp_in, c.fp_in, 0, 0}, {c.tp_in, c.fp_in, 0, 0}};
        work += n;
        ONE_POINT_AT_A_TIME
        for (int i = 0; i < n; i++) {
            const Point& p = points[i];
            bool a = holds(p, start ? in0.e : may0.e), b = holds(p, start ? may1.e : in1.e);
            // A start: lower half in (a) or open; upper half open (b) or out.
            // An end: lower half open (a) or out; upper half in (b) or open.
            Count& lower_half = t[0];
            Count& upper_half = t[1];
            if (start ? a : false) lower_half.tp_in += p.object, lower_half.fp_in += p.background;
            if (start ? !a : a) lower_half.tp_open += p.object, lower_half.fp_open += p.background;
            if (start ? b : !b) upper_half.tp_open += p.object, upper_half.fp_open += p.background;
            if (start ? false : b) upper_half.tp_in += p.object, upper_half.fp_in += p.background;
        }
        bool open[2] = {possible(half[0]), possible(half[1])};
        // The half whose bound is higher first, where an incumbent is likelier.
        auto top = [&](int h) { return t[h].tp_in + t[h].tp_open; };
        int first = open[0] && open[1] && f1_higher(top(1), t[1].fp_in, top(0), t[0].fp_in, object) ? 1 : 0;
        for (int h : {first, 1 - first}) {
            // No range of the set scores above all its object pixels that
            // may be in against only the background that must be.
            if (!open[h] || !f1_higher(top(h), t[h].fp_in, best_tp, best_fp, object)) continue;
            if (allowed && work > allowed) {
                unsearched = std::max(unsearched, 2.0 * top(h) / double(top(h) + t[h].fp_in + object));
                continue;
            }
            // Lower half: a start knows may, an end knows !in; upper half: a
            // start knows !in, an end knows may.
            int m = gather(half[h], n, h == 0 ? !start : start, h == 0 ? start : !start);
            dive(half[h], m, t[h]);
        }
    }

    // A good range to start from, so that the search can set aside most
    // sets at once: from x, each end in turn moved to where it scores best
    // with the others held, until no move gains.
    void climb(Ends x)
    {
        std::vector<uint64_t> tp, fp;
        for (bool moved = true; moved;) {
            moved = false;
            for (int k = 0; k < 6; k++) {
                int n = k % 2 ? int(upper[k / 2].size()) : int(lower[k / 2].size());
                tp.assign(n + 1, 0);
                fp.assign(n + 1, 0);
                // Each point held for end k's index from some first one
                // (an end) or up to some last one (a start): counted there,
                // then summed along.
                ONE_POINT_AT_A_TIME
                for (const Point& p : points) {
                    Ends y = x;
                    y.e[k] = k % 2 ? n - 1 : 0;
                    if (!holds(p, y.e)) continue;
                    int at;
                    if (k == 0) {
                        at = x.e[1] >= p.hq2 ? n - 1 : p.hp;  // held for starts 0..at
                    } else if (k == 1) {
                        at = x.e[0] <= p.hp ? std::min(p.hq, p.hq2) : p.hq2;  // for ends at..n-1
                    } else {
                        at = k % 2 ? (k == 3 ? p.sq : p.vq) : (k == 2 ? p.sp : p.vp);
                    }
                    tp[at] += p.object, fp[at] += p.background;
                }
                if (k % 2) {
                    for (int i = 1; i < n; i++) tp[i] += tp[i - 1], fp[i] += fp[i - 1];
                } else {
                    for (int i = n - 2; i >= 0; i--) tp[i] += tp[i + 1], fp[i] += fp[i + 1];
                }
                Ends y = x;
                for (int i = 0; i < n; i++) {
                    y.e[k] = i;
                    if (tp[i] > 0 && writable(y) && f1_higher(tp[i], fp[i], best_tp, best_fp, object)) {
                        best_tp = tp[i], best_fp = fp[i], best = y;
                        x = y;
                        moved = true;
                    }
                }
            }
        }
    }
};

void sort_unique(std::vector<int>* v)
{
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
}

// A picked colour's cells, the hue's turned so that the band searched starts
// at cell 0, with its pixels.
struct Cells {
    int c[3];
    uint64_t object, background;
};

// The colours with a picked pixel as cells, each hue turned back by 'shift'
// cells; s->object gets every object pixel.
std::vector<Cells> picked_cells(const PickedColour* picks, size_t n, Units units, int shift, Search* s)
{
    const int kHueCells = s->grid.hue_cells;
    std::vector<Cells> cells;
    cells.reserve(n);
    for (size_t i = 0; i < n; i++) {
        if (picks[i].object == 0 && picks[i].background == 0) continue;
        Cells c{{0, 0, 0}, picks[i].object, picks[i].background};
        cells_of(picks[i].rgb, units, c.c);
        c.c[0] = (c.c[0] - shift + kHueCells) % kHueCells;
        cells.push_back(c);
        s->object += c.object;
    }
    return cells;
}

// For each axis and cell: the index of the last lower end at or below it
// (-1: none) and of the first upper end at or above it (size: none).
struct Places {
    std::vector<int> below[3], above[3];
};

// The candidate ends into s->lower and s->upper: those that touch an object
// colour, at or below it and at or above it, and where 'whole', the whole
// circle 0-360 too; the band's ends unrolled past a turn.
Places candidate_ends(const std::vector<Cells>& cells, bool whole, Search* s)
{
    const int kHueCells = s->grid.hue_cells, kTurn = s->grid.turn, kSvCells = s->grid.sv_cells;
    std::vector<bool> is_lower[3] = {std::vector<bool>(kTurn), std::vector<bool>(kSvCells), std::vector<bool>(kSvCells)};
    std::vector<bool> is_upper[3] = {is_lower[0], is_lower[1], is_lower[2]};
    for (const Cells& c : cells)
        if (c.object)
            for (int a = 0; a < 3; a++) {
                is_lower[a][c.c[a] & ~1] = true;
                is_upper[a][c.c[a] + (c.c[a] & 1)] = true;
            }
    if (whole) is_lower[0][0] = is_upper[0][kHueCells] = true;
    Places at;
    for (int a = 0; a < 3; a++) {
        int cells_here = a == 0 ? kTurn : kSvCells;
        for (int c = 0; c < cells_here; c++) {
            if (is_lower[a][c]) s->lower[a].push_back(c);
            if (is_upper[a][c]) s->upper[a].push_back(c);
        }
        if (a == 0 && whole) {
            size_t ends = s->upper[0].size();
            for (size_t i = 0; i < ends; i++) s->upper[0].push_back(s->upper[0][i] + kTurn);
        }
        int span = a == 0 ? 2 * kTurn : kSvCells;
        at.below[a].resize(span);
        at.above[a].resize(span);
        for (int c = 0, i = -1; c < span; c++) {
            while (i + 1 < int(s->lower[a].size()) && s->lower[a][i + 1] <= c) i++;
            at.below[a][c] = i;
        }
        for (int c = span - 1, j = int(s->upper[a].size()); c >= 0; c--) {
            while (j > 0 && s->upper[a][j - 1] >= c) j--;
            at.above[a][c] = j;
        }
    }
    return at;
}

// The points into s->points: background colours no range of the candidates
// can hold are left out; colours that lie alike among the ends are one
// point. A point's place packs into 64 bits (indices below 1024, 2048, 256),
// which sort and compare at once.
void make_points(const std::vector<Cells>& cells, const Places& at, Search* s)
{
    const int kTurn = s->grid.turn;
    struct Keyed {
        uint64_t key;
        uint32_t object, background;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(cells.size());
    for (const Cells& c : cells) {
        int sp = at.below[1][c.c[1]], sq = at.above[1][c.c[1]], vp = at.below[2][c.c[2]], vq = at.above[2][c.c[2]];
        if (sp < 0 || sq == int(s->upper[1].size()) || vp < 0 || vq == int(s->upper[2].size())) continue;
        uint64_t hp = at.below[0][c.c[0]] + 1, hq = at.above[0][c.c[0]], hq2 = at.above[0][c.c[0] + kTurn];
        keyed.push_back({hp << 54 | hq << 43 | hq2 << 32 | uint64_t(sp) << 24 | uint64_t(sq) << 16 |
                             uint64_t(vp) << 8 | uint64_t(vq),
                         uint32_t(c.object), uint32_t(c.background)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (size_t i = 0; i < keyed.size(); i++) {
        const Keyed& k = keyed[i];
        if (i > 0 && keyed[i - 1].key == k.key) {
            s->points.back().object += k.object, s->points.back().background += k.background;
            continue;
        }
        auto field = [&](int shift, int bits) { return int16_t(k.key >> shift & ((1u << bits) - 1)); };
        s->points.push_back(Point{int16_t(field(54, 10) - 1), field(43, 11), field(32, 11), field(24, 8),
                                  field(16, 8), field(8, 8), field(0, 8), k.object, k.background});
    }
}

// Where the climb starts: the smallest range holding every object colour,
// whose band leaves out the widest gap between the object's hues round the
// circle (where the band searched is turned, they lie in order within it).
Ends start_range(const std::vector<Cells>& cells, bool whole, const Places& at, const Search& s)
{
    const int kHueCells = s.grid.hue_cells, kTurn = s.grid.turn;
    std::vector<int> cells_held;
    for (const Cells& c : cells)
        if (c.object) cells_held.push_back(c.c[0]);
    sort_unique(&cells_held);
    std::vector<double> hues(cells_held.begin(), cells_held.end());
    size_t m = hues.size(), after = widest_gap(hues.data(), hues.data(), m, kHueCells, 1);
    if (!whole) after = 0;
    int first = cells_held[after], last = cells_held[after == 0 ? m - 1 : after - 1];
    int band_end = last + (last & 1) + (after != 0 ? kTurn : 0);
    Ends start{{at.below[0][first & ~1], at.above[0][band_end], 0, int(s.upper[1].size()) - 1, 0,
                int(s.upper[2].size()) - 1}};
    if (!s.writable(start)) start.e[0] = 0, start.e[1] = at.above[0][kHueCells];
    return start;
}

}  // namespace

GridSearch best_grid_range(const PickedColour* picks, size_t n, uint64_t allowed, Units units,
                           const HsvRange* within)
{
    Search s(units);
    s.allowed = allowed;
    const int kHueCells = s.grid.hue_cells, kTurn = s.grid.turn;
    // Within a band: its hues turned so that the band (widened to the
    // grid's ends) starts at cell 0, and no band wraps. 'shift' is the
    // band's start, an end's cell.
    const bool whole = !within || (units == Units::kDegrees ? within->h1 == 0 && within->h2 == 360
                                                            : within->h1 == 0 && within->h2 == hue_top(units));
    const int shift = whole ? 0 : 2 * int(std::floor(within->h1 / (2.0 * s.grid.per_cell)));
    std::vector<Cells> cells = picked_cells(picks, n, units, shift, &s);
    Places at = candidate_ends(cells, whole, &s);
    make_points(cells, at, &s);

    Span all;
    for (int a = 0; a < 3; a++) {
        all.lo[2 * a] = all.lo[2 * a + 1] = 0;
        all.hi[2 * a] = int(s.lower[a].size()) - 1;
        all.hi[2 * a + 1] = int(s.upper[a].size()) - 1;
    }
    uint64_t bg = 0;
    for (const Point& p : s.points) bg += p.background;
    s.climb(start_range(cells, whole, at, s));
    s.dive(all, int(s.points.size()), Count{0, 0, s.object, bg});

    const Ends& b = s.best;
    int h1 = s.lower[0][b.e[0]], h2 = s.upper[0][b.e[1]];
    if (h2 >= kTurn) h2 -= kTurn;
    if (shift) {
        // Turned back: an end that comes round to 0 holds the hue 0.
        h1 = (h1 + shift) % kHueCells;
        h2 = (h2 + shift) % kHueCells;
    }
    const double k = s.grid.per_cell;
    GridSearch g;
    g.range = HsvRange{h1 * k, h2 * k,
                       s.lower[1][b.e[2]] * k, s.upper[1][b.e[3]] * k,
                       s.lower[2][b.e[4]] * k, s.upper[2][b.e[5]] * k, units};
    // In the opencv units the end past the top step holds what the top step holds.
    if (units != Units::kDegrees && g.range.h2 > hue_top(units)) g.range.h2 = hue_top(units);
    g.exact = s.unsearched == 0;
    g.bound = std::max(s.unsearched, 2.0 * s.best_tp / double(s.best_tp + s.best_fp + s.object));
    g.work = s.work;
    return g;
}

