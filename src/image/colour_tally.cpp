#include "image/colour_tally.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif


// The counts are kept in cubes of 4 x 4 x 4 colours, one cache line of 64
// one-byte counts, the cubes in R, G, B order: the neighbouring pixels of a
// photo have near colours, and so mostly touch a line already in the cache,
// where in plain 0xRRGGBB order a step of one in red is 64 KiB away. A count that wraps past 255 leaves its colour in
// wrapped_, once per 256 pixels of it. Gathering marks the cubes that have
// counts, and then reads only those, in 0xRRGGBB order, twice.

namespace {

constexpr uint32_t kColours = uint32_t(1) << 24;

// Index parts of each channel's level: index = red[R] | green[G] | blue[B].
struct Parts {
    uint32_t red[256], green[256], blue[256];
    Parts()
    {
        for (uint32_t c = 0; c < 256; c++) {
            red[c] = (c >> 2) << 18 | (c & 3) << 4;
            green[c] = (c >> 2) << 12 | (c & 3) << 2;
            blue[c] = (c >> 2) << 6 | (c & 3);
        }
    }
};
const Parts parts;

inline uint32_t index_of(uint32_t rgb)
{
    return parts.red[rgb >> 16] | parts.green[rgb >> 8 & 255] | parts.blue[rgb & 255];
}

inline uint32_t rgb_of(uint32_t i)
{
    uint32_t r = (i >> 18) << 2 | (i >> 4 & 3), g = (i >> 12 & 63) << 2 | (i >> 2 & 3),
             b = (i >> 6 & 63) << 2 | (i & 3);
    return r << 16 | g << 8 | b;
}

// 2^24 zero counts. On Linux in huge pages where the system gives them: the
// counts are touched at random, and with 4 KiB pages the 4096 page faults and
// the misses in the address translation cache cost more than the counting.
uint8_t* zeroed_counts()
{
#ifdef __linux__
    void* p = aligned_alloc(size_t(1) << 21, kColours);
    if (p) {
        madvise(p, kColours, MADV_HUGEPAGE);
        memset(p, 0, kColours);
    }
    return static_cast<uint8_t*>(p);
#else
    return static_cast<uint8_t*>(calloc(kColours, 1));
#endif
}

}  // namespace

void ColourTally::clear()
{
    // Once gathered, only the listed colours have counts, so clearing costs
    // them, not the 2^24 counts.
    if (gathered_) {
        for (uint32_t c : rgb_) counts_[index_of(c)] = 0;
    } else if (counts_) {
        memset(counts_.get(), 0, kColours);
    }
    std::fill(cubes_.begin(), cubes_.end(), 0);
    gathered_ = true;
    wrapped_.clear();
    rgb_.clear();
    count_.clear();
    pixels_ = 0;
    generation_++;
}

// A transparent pixel adds 0 to the count of its colour, so the loop's one
// branch is on a count wrapping.
void ColourTally::add_row(const uint8_t* rgba, int width)
{
    if (!counts_) {
        counts_.reset(zeroed_counts());
        if (!counts_) abort();  // out of memory ends the program, as any other allocation here does
        cubes_.assign(kColours / 64 / 64, 0);
    }
    gathered_ = false;
    uint8_t* counts = counts_.get();
    uint64_t n = 0;
    for (int x = 0; x < width; x++, rgba += 4) {
        uint32_t opaque = rgba[3] != 0;
        uint32_t i = parts.red[rgba[0]] | parts.green[rgba[1]] | parts.blue[rgba[2]];
        uint8_t c = uint8_t(counts[i] + opaque);
        counts[i] = c;
        n += opaque;
        if (__builtin_expect(c == 0, 0) && opaque) wrapped_.push_back(i);
    }
    pixels_ += n;
}

void ColourTally::finish()
{
    if (gathered_) return;
    gathered_ = true;
    generation_++;
    rgb_.clear();
    count_.clear();
    std::vector<uint32_t> wrapped(wrapped_.size());
    for (size_t k = 0; k < wrapped_.size(); k++) wrapped[k] = rgb_of(wrapped_[k]);
    std::sort(wrapped.begin(), wrapped.end());
    // The cubes with counts, from one pass over the counts in memory order:
    // cheaper than a bit set for every pixel.
    const uint8_t* counts = counts_.get();
    for (uint32_t c = 0; c < kColours / 64; c++) {
        uint64_t v[8];
        memcpy(v, counts + (size_t(c) << 6), 64);
        if (v[0] | v[1] | v[2] | v[3] | v[4] | v[5] | v[6] | v[7]) cubes_[c >> 6] |= uint64_t(1) << (c & 63);
    }
    for (uint32_t i : wrapped_) cubes_[i >> 12] |= uint64_t(1) << (i >> 6 & 63);
    // The non-zero counts, to size the lists.
    size_t distinct = wrapped.size();
    for (uint32_t k = 0; k < cubes_.size(); k++)
        for (uint64_t bits = cubes_[k]; bits != 0; bits &= bits - 1) {
            const uint8_t* q = counts + ((k << 6 | uint32_t(__builtin_ctzll(bits))) << 6);
            for (int at = 0; at < 64; at += 8) {
                uint64_t v;
                memcpy(&v, q + at, 8);
                const uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
                distinct += size_t(__builtin_popcountll((((v & low7) + low7) | v) & ~low7));
            }
        }
    // The lists of the last picture are kept where they are not much larger:
    // a tally read picture after picture then finds its memory mapped.
    if (rgb_.capacity() > 2 * distinct + 4096) {
        std::vector<uint32_t>().swap(rgb_);
        std::vector<uint32_t>().swap(count_);
    }
    rgb_.reserve(distinct);
    count_.reserve(distinct);
    // Colours in 0xRRGGBB order straight from the cubes: for each red and
    // green, the cubes along blue are the bits of one word.
    size_t w = 0;
    for (uint32_t r = 0; r < 256; r++) {
        for (uint32_t g = 0; g < 256; g++) {
            uint64_t word = cubes_[(r >> 2) << 6 | g >> 2];
            for (uint64_t bits = word; bits != 0; bits &= bits - 1) {
                uint32_t b = uint32_t(__builtin_ctzll(bits)) << 2;
                const uint8_t* q = counts + index_of(r << 16 | g << 8 | b);
                for (uint32_t k = 0; k < 4; k++) {
                    uint32_t rgb = r << 16 | g << 8 | (b + k);
                    uint32_t n = q[k];
                    for (; w < wrapped.size() && wrapped[w] == rgb; w++) n += 256;
                    if (n == 0) continue;
                    rgb_.push_back(rgb);
                    count_.push_back(n);
                }
            }
        }
    }
}
