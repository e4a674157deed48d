// Any text as a --mark colour: parse_colour accepts it with every component in
// bounds, the same every time, or refuses it with one printable line.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>

#include "check.h"
#include "colour/colour_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Colour c;
    std::string error;
    if (!parse_colour(text, &c, &error)) {
        FUZZ_CHECK(one_line(error), error);
        FUZZ_CHECK(error.size() < 400, "a refusal quotes at most the text's first characters");
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    FUZZ_CHECK(int(text.size()) <= colour_text_max, text);
    FUZZ_CHECK(c.h >= 0 && c.h < 360, std::to_string(c.h));
    for (double x : {c.s, c.v, c.r, c.g, c.b}) FUZZ_CHECK(x >= 0 && x <= 1, std::to_string(x));

    // The same text gives the same colour, and a colour given by its 8-bit
    // levels (hex, rgb() or a name) is the colour of those levels written in hex.
    Colour again;
    FUZZ_CHECK(parse_colour(text, &again, &error), error);
    FUZZ_CHECK(again.h == c.h && again.s == c.s && again.v == c.v && again.r == c.r && again.g == c.g &&
                   again.b == c.b,
               text);
    std::string lower;
    for (char ch : text) lower += char(tolower(static_cast<unsigned char>(ch)));
    if (lower.find("hsv") == std::string::npos) {
        int r = int(lround(c.r * 255)), g = int(lround(c.g * 255)), b = int(lround(c.b * 255));
        FUZZ_CHECK(r / 255.0 == c.r && g / 255.0 == c.g && b / 255.0 == c.b, text);
        char hex[8];
        snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
        Colour levels;
        FUZZ_CHECK(parse_colour(hex, &levels, &error), error);
        FUZZ_CHECK(levels.h == c.h && levels.s == c.s && levels.v == c.v, text + " against " + hex);
    }
    return 0;
}
