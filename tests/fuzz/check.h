// What a fuzz target asserts about its reader: a broken promise aborts with
// the condition and the input's text, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond, what)                                                                  \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            fprintf(stderr, "%s:%d: %s failed: %s\n", __FILE__, __LINE__, #cond,              \
                    std::string(what).c_str());                                                 \
            abort();                                                                            \
        }                                                                                       \
    } while (0)

// A message the programs print as one line: not empty, printable ASCII only
// (no line break, nothing a terminal would act on).
inline bool one_line(const std::string& m)
{
    if (m.empty()) return false;
    for (unsigned char ch : m)
        if (ch < ' ' || ch > '~') return false;
    return true;
}
