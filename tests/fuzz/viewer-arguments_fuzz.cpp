// hsv-viewer's command line: the input split at NUL bytes into arguments.
// take_options keeps the toolkit's arguments in order for it, takes its own
// within their bounds, or refuses them with one printable line.
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "view/state.h"
#include "check.h"
#include "scene/marks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"hsv-viewer", ""};
    for (size_t i = 0; i < size && args.size() < 64; i++) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int argc = int(args.size());
    nmarks = 0;  // each run a new process
    outline = outline_asked = 0;
    ViewerOptions o;
    std::string error;
    if (!take_options(&argc, argv.data(), &o, &error)) {
        FUZZ_CHECK(one_line(error), error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    FUZZ_CHECK(argc >= 1 && argc <= int(args.size()) && argv[argc] == nullptr, "argc");
    // What is left for the toolkit is a subsequence of what was given.
    size_t j = 1;
    for (int i = 1; i < argc; i++) {
        while (j < args.size() && argv[i] != &args[j][0]) j++;
        FUZZ_CHECK(j < args.size(), "an argument left for the toolkit that was not given, or out of order");
        j++;
    }
    FUZZ_CHECK(nmarks >= 0 && nmarks <= marks_max, "marks");
    if (!o.mask_out.empty() || !o.preview_out.empty())
        FUZZ_CHECK(o.has_range && !o.image.empty(), "a mask without a picture and a range");
    return 0;
}
