// Any text as a classes file: parse_classes accepts it with 1 to 254 classes
// of valid names, none twice, each range within its units' bounds, and the
// file it writes back reads as the same classes; or it refuses it with one
// printable line naming the line at fault.
#include <cstdint>
#include <string>

#include "check.h"
#include "colour/classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ColourClasses c;
    std::string error;
    if (!parse_classes(text, &c, &error)) {
        FUZZ_CHECK(one_line(error) && error.compare(0, 5, "line ") == 0, error);
        return 0;
    }
    FUZZ_CHECK(!c.list.empty() && c.list.size() <= size_t(kMaxClasses), "the number of classes");
    for (size_t i = 0; i < c.list.size(); i++) {
        const ColourClass& k = c.list[i];
        FUZZ_CHECK(valid_class_name(k.name, &error), k.name);
        for (size_t j = 0; j < i; j++) FUZZ_CHECK(c.list[j].name != k.name, "a name twice");
        const HsvRange& r = k.range;
        double hue = hue_top(c.units), top = level_top(c.units);
        FUZZ_CHECK(r.units == c.units && r.h1 >= 0 && r.h1 <= hue && r.h2 >= 0 && r.h2 <= hue && r.s1 >= 0 &&
                       r.s1 <= r.s2 && r.s2 <= top && r.v1 >= 0 && r.v1 <= r.v2 && r.v2 <= top,
                   "a range out of bounds");
    }
    std::string written = classes_text(c);
    ColourClasses again;
    FUZZ_CHECK(parse_classes(written, &again, &error), written + ": " + error);
    FUZZ_CHECK(classes_text(again) == written && again.list.size() == c.list.size(), written);
    return 0;
}
