// hsv-snapshot's command line: the input split at NUL bytes into arguments.
// parse_options takes them with the view, the read-out pixel and the range
// within their bounds and an output named, or refuses them with one
// printable line.
#include <cstdint>
#include <string>
#include <vector>

#include "view/state.h"
#include "check.h"
#include "scene/marks.h"
#include "snapshot/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() < 64; i++) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    nmarks = 0;  // each run a new process
    Options o;
    std::string error;
    if (!parse_options(args, &o, &error)) {
        FUZZ_CHECK(one_line(error), error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    FUZZ_CHECK(nmarks >= 0 && nmarks <= marks_max, "marks");
    if (o.help || o.version) return 0;
    FUZZ_CHECK(!o.output.empty(), "no output");
    FUZZ_CHECK(o.view.ith >= 0 && o.view.ith <= 180 && o.view.iph >= 0 && o.view.iph <= 359, "view");
    FUZZ_CHECK((o.press_x == -1 && o.press_y == -1) || (o.press_x >= 0 && o.press_x < 800 && o.press_y >= 0 &&
                                                        o.press_y < 600),
               "read-out pixel");
    if (!o.mask_out.empty() || !o.preview_out.empty())
        FUZZ_CHECK(o.has_range && !o.image.empty(), "a mask without a picture and a range");
    return 0;
}
