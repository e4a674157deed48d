/*
 * Reads a classes file whole into memory and refuses anything past 1 MiB. It hands the text to
 * parse_classes() and prefixes every error with the path.
 */
#include "image/classes_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool read_classes_file(const std::string& path, ColourClasses* c, std::string* error)
{
    // The file is small: anything past 1 MiB is not a classes file.
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f) {
        char buffer[65536];
        // Stops once more than 1 MiB is held, so an oversized file is read at most one buffer past
        // the limit.
        for (size_t n; text.size() <= (size_t(1) << 20) && (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
    }
    if (!f || ferror(f)) {
        *error = path + ": " + strerror(errno);
        if (f) fclose(f);
        return false;
    }
    fclose(f);
    if (text.size() > (size_t(1) << 20)) {
        *error = path + ": more than 1 MiB: not a classes file";
        return false;
    }
    if (!parse_classes(text, c, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}
