// Any text as a --range: parse_range accepts it with every bound within 0..360
// or 0..100 and the saturation and value bands the right way round, and the
// range written back in its own syntax reads as the very same range; or it
// refuses it with one printable line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check.h"
#include "colour/range.h"

namespace {

// The shortest fixed-point text that reads back as x: a bound came from at
// most 12 digits and a point, so this needs at most 11 decimals, and its
// leading zero goes (".01001283609" has 12 characters, with the zero 13).
std::string bound(double x)
{
    char buf[64];
    for (int decimals = 0; decimals <= 11; decimals++) {
        snprintf(buf, sizeof buf, "%.*f", decimals, x);
        if (strtod(buf, nullptr) == x) return buf[0] == '0' && buf[1] == '.' ? buf + 1 : buf;
    }
    FUZZ_CHECK(false, buf);
    return "";
}

std::string text_of(const HsvRange& r)
{
    return bound(r.h1) + "-" + bound(r.h2) + "," + bound(r.s1) + "-" + bound(r.s2) + "," + bound(r.v1) + "-" +
           bound(r.v2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    HsvRange r;
    std::string error;
    if (!parse_range(text, &r, &error)) {
        FUZZ_CHECK(one_line(error), error);
        return 0;
    }
    FUZZ_CHECK(r.h1 >= 0 && r.h1 <= 360 && r.h2 >= 0 && r.h2 <= 360, text);
    FUZZ_CHECK(r.s1 >= 0 && r.s1 <= r.s2 && r.s2 <= 100, text);
    FUZZ_CHECK(r.v1 >= 0 && r.v1 <= r.v2 && r.v2 <= 100, text);

    std::string written = text_of(r);
    HsvRange again;
    FUZZ_CHECK(parse_range(written, &again, &error), text + " written as " + written + ": " + error);
    FUZZ_CHECK(again.h1 == r.h1 && again.h2 == r.h2 && again.s1 == r.s1 && again.s2 == r.s2 &&
                   again.v1 == r.v1 && again.v2 == r.v2,
               text + " written as " + written);

    // The band's ends are inside it, whichever way the hue runs.
    FUZZ_CHECK(in_range(r, r.h1, r.s1 / 100, r.v1 / 100) || r.s1 / 100 * 100 != r.s1 || r.v1 / 100 * 100 != r.v1,
               text);
    return 0;
}
