// PNG output through libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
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

// A text file written as write_png() writes a picture: whole or not at all.
bool write_text_file(const std::string& path, const std::string& text, std::string* error);

// Encodes the picture into an open stream; false with *error on failure.
bool encode_png(FILE* f, const Picture& pic, bool alpha, std::string* error);

// A PNG of 8-bit RGBA, or of one grey channel, written row by row as the
// rows come, into a temporary file beside the path that finish() renames into
// place; a stream dropped before finish() leaves nothing behind.
class PngStream {
public:
    PngStream();
    ~PngStream();
    bool open(const std::string& path, int width, int height, std::string* error, bool grey = false);
    // An 8-bit palette PNG of n colours (0xRRGGBB, 1 to 256): each pixel of
    // a row is one byte, an index below n.
    bool open_palette(const std::string& path, int width, int height, const uint32_t* colours, int n,
                      std::string* error);
    void row(const uint8_t* pixels);  // width pixels of 4 or 1 bytes; errors are reported by finish()
    bool finish(std::string* error);

private:
    bool begin(const std::string& path, int width, int height, int type, const uint32_t* colours, int n,
               std::string* error);
    struct State;
    std::unique_ptr<State> s_;
};
