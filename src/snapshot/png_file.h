// PNG output through libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A rectangle of an RGBA picture: rows of 'stride' bytes starting at 'pixels'.
struct Picture {
    const uint8_t* pixels;
    int width, height, stride;
};

// Writes the picture as 8-bit RGB, or RGBA when 'alpha' is set. "-" writes to
// standard output; any other path is written to a temporary file beside it
// and renamed into place, so the file is either complete or not there (an
// existing one stays as it was). On failure returns false with a one-line
// reason in *error.
bool write_png(const std::string& path, const Picture& pic, bool alpha, std::string* error);

// Encodes the picture into an open stream; false with *error on failure.
bool encode_png(FILE* f, const Picture& pic, bool alpha, std::string* error);
