#include "app/options.h"

#include <cstring>

#include "scene/marks.h"

bool take_options(int* argc, char** argv, std::string* error)
{
    int out = 1;
    for (int i = 1; i < *argc; i++) {
        const char* a = argv[i];
        const char* value = nullptr;
        if (strcmp(a, "--mark") == 0) {
            if (i + 1 == *argc) {
                *error = "--mark needs a colour";
                return false;
            }
            value = argv[++i];
        } else if (strncmp(a, "--mark=", 7) == 0) {
            value = a + 7;
        } else {
            argv[out++] = argv[i];
            continue;
        }
        if (!add_mark(value, error)) {
            *error = "--mark: " + *error;
            return false;
        }
    }
    argv[out] = nullptr;
    *argc = out;
    return true;
}
