// The best range for object and background picks. The input is picked
// colours, 5 bytes each: RGB, then how many object and background pixels
// have it. With an object pixel, separate() gives a range whose text reads
// back as that range, counts every picked pixel once on it, scores no lower
// than the range fitted to the object's colours, keeps a bound no lower than
// its own score, and (so few colours) finishes its search.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "colour/separate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<PickedColour> picks;
    uint64_t object = 0, background = 0;
    std::vector<uint32_t> object_colours;
    for (size_t i = 0; i + 5 <= size && picks.size() < 200; i += 5) {
        PickedColour p{uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2], data[i + 3], data[i + 4]};
        picks.push_back(p);
        object += p.object, background += p.background;
        if (p.object) object_colours.push_back(p.rgb);
    }
    if (object == 0) return 0;
    const HsvTolerance tol{5, 5, 5};
    Separation s = separate(picks.data(), picks.size(), tol);
    HsvRange read;
    std::string error;
    FUZZ_CHECK(parse_range(s.text, &read, &error), s.text + ": " + error);
    FUZZ_CHECK(read.h1 == s.range.h1 && read.h2 == s.range.h2 && read.s1 == s.range.s1 && read.s2 == s.range.s2 &&
                   read.v1 == s.range.v1 && read.v2 == s.range.v2,
               s.text);
    const PickFigures& f = s.figures;
    FUZZ_CHECK(f.object_in + f.object_out == object && f.background_in + f.background_out == background, s.text);
    HsvRange fitted;
    parse_range(range_text(fit_range(object_colours.data(), object_colours.size(), tol)), &fitted, &error);
    FUZZ_CHECK(!scores_higher(count_picks(fitted, picks.data(), picks.size()), f), s.text + " scores below the fit");
    double f1 = 2.0 * f.object_in / double(2 * f.object_in + f.background_in + f.object_out);
    FUZZ_CHECK(s.exact && s.bound >= f1 - 1e-12, s.text + ": " + search_note(s));
    FUZZ_CHECK(one_line(figures_text(f)), figures_text(f));
    return 0;
}
