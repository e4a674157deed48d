// hsv-range's tolerance text and the range fitted to picked colours. The
// input is a tolerance, a line break, then picked colours as 3-byte RGB:
// parse_tolerance accepts the text within bounds or refuses it with one
// line; fit_range holds every picked colour within bounds, and its text reads
// back through parse_range as a range that still holds them all.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "colour/conversion.h"
#include "colour/fit.h"
#include "colour/range.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t end = input.find('\n');
    std::string text = input.substr(0, end);
    HsvTolerance tol;
    std::string error;
    if (!parse_tolerance(text, &tol, &error)) {
        FUZZ_CHECK(one_line(error), error);
        return 0;
    }
    FUZZ_CHECK(tol.h >= 0 && tol.h <= 360 && tol.s >= 0 && tol.s <= 100 && tol.v >= 0 && tol.v <= 100, text);
    if (end == std::string::npos) return 0;

    std::vector<uint32_t> picks;
    for (size_t i = end + 1; i + 3 <= size && picks.size() < 256; i += 3)
        picks.push_back(uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2]);
    if (picks.empty()) return 0;

    HsvRange r = fit_range(picks.data(), picks.size(), tol);
    FUZZ_CHECK(r.h1 >= 0 && r.h1 <= 360 && r.h2 >= 0 && r.h2 <= 360, text);
    FUZZ_CHECK(r.s1 >= 0 && r.s1 <= r.s2 && r.s2 <= 100, text);
    FUZZ_CHECK(r.v1 >= 0 && r.v1 <= r.v2 && r.v2 <= 100, text);
    std::string written = range_text(r);
    HsvRange read;
    FUZZ_CHECK(parse_range(written, &read, &error), written + ": " + error);
    for (uint32_t rgb : picks) {
        double h, s, v;
        rgb_to_hsv(int(rgb >> 16), int(rgb >> 8 & 255), int(rgb & 255), &h, &s, &v);
        char hex[8];
        snprintf(hex, sizeof hex, "%06x", rgb);
        FUZZ_CHECK(in_range(r, h, s, v), std::string("#") + hex + " outside the fitted range");
        FUZZ_CHECK(in_range(read, h, s, v), std::string("#") + hex + " outside " + written);
    }
    return 0;
}
