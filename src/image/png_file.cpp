#include "image/png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace {

// The picture is flat background and gradients that run along the rows. The
// Sub filter alone beats the adaptive choice on both size and time; deflate
// level 5 is the knee: about 40 % smaller than level 1 for twice its time,
// where level 6 costs half as much again for 10 % less.
const int kFilter = PNG_FILTER_SUB;
const int kLevel = 5;

struct PngError {
    std::string message;
};

void on_error(png_structp png, png_const_charp msg)
{
    static_cast<PngError*>(png_get_error_ptr(png))->message = msg;
    longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

bool encode_png(FILE* f, const Picture& pic, bool alpha, std::string* error)
{
    PngError err;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    std::vector<uint8_t> row(size_t(pic.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // A failed write leaves its reason in errno; libpng's own is vaguer.
        *error = errno != 0 ? strerror(errno) : err.message;
        return false;
    }
    errno = 0;
    png_init_io(png, f);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilter);
    png_set_compression_level(png, kLevel);
    png_set_IHDR(png, info, pic.width, pic.height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; y++) {
        const uint8_t* src = pic.pixels + size_t(y) * pic.stride;
        if (alpha) {
            png_write_row(png, src);
            continue;
        }
        for (int x = 0; x < pic.width; x++)
            for (int c = 0; c < 3; c++) row[size_t(x) * 3 + c] = src[x * 4 + c];
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace {

std::string folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// A temporary file beside 'path', with the usual permissions for a new file;
// null with *error on failure.
static FILE* open_temp(const std::string& path, std::string* tmp, std::string* error)
{
    *tmp = folder_of(path) + "/.hsv-XXXXXX";
    int fd = mkstemp(&(*tmp)[0]);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + strerror(errno);
        return nullptr;
    }
    // A new file gets the usual permissions, not mkstemp's private ones.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        *error = "cannot write " + path + ": " + strerror(errno);
        close(fd);
        unlink(tmp->c_str());
    }
    return f;
}

// Flushes, syncs and closes the temporary file and, if all went well (ok),
// renames it into place; otherwise removes it. *error gets the reason.
static bool close_temp(FILE* f, const std::string& tmp, const std::string& path, bool ok, std::string* error)
{
    if (ok && (fflush(f) != 0 || fsync(fileno(f)) != 0)) {
        *error = strerror(errno);
        ok = false;
    }
    if (fclose(f) != 0) {
        if (ok) *error = strerror(errno);
        ok = false;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        *error = strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(tmp.c_str());
        *error = "cannot write " + path + ": " + *error;
    }
    return ok;
}

bool write_png(const std::string& path, const Picture& pic, bool alpha, std::string* error)
{
    if (path == "-") {
        if (!encode_png(stdout, pic, alpha, error) || fflush(stdout) != 0 || ferror(stdout)) {
            if (error->empty()) *error = strerror(errno);
            *error = "cannot write to standard output: " + *error;
            return false;
        }
        return true;
    }
    std::string tmp;
    FILE* f = open_temp(path, &tmp, error);
    if (!f) return false;
    bool ok = encode_png(f, pic, alpha, error);
    return close_temp(f, tmp, path, ok, error);
}

struct PngStream::State {
    std::string path, tmp;
    FILE* f = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngError err;
    bool failed = false;
};

PngStream::PngStream() = default;

PngStream::~PngStream()
{
    if (!s_) return;
    if (s_->png) png_destroy_write_struct(&s_->png, &s_->info);
    if (s_->f) {
        fclose(s_->f);
        unlink(s_->tmp.c_str());
    }
}

bool PngStream::open(const std::string& path, int width, int height, std::string* error, bool grey)
{
    return begin(path, width, height, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, nullptr, 0, error);
}

bool PngStream::open_palette(const std::string& path, int width, int height, const uint32_t* colours, int n,
                             std::string* error)
{
    return begin(path, width, height, PNG_COLOR_TYPE_PALETTE, colours, n, error);
}

bool PngStream::begin(const std::string& path, int width, int height, int type, const uint32_t* colours, int n,
                      std::string* error)
{
    s_.reset(new State);
    s_->path = path;
    s_->f = open_temp(path, &s_->tmp, error);
    if (!s_->f) return false;
    s_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s_->err, on_error, on_warning);
    s_->info = s_->png ? png_create_info_struct(s_->png) : nullptr;
    if (!s_->info) {
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(s_->png))) {
        *error = "cannot write " + path + ": " + (errno != 0 ? strerror(errno) : s_->err.message);
        return false;
    }
    errno = 0;
    png_init_io(s_->png, s_->f);
    // A palette's indices do not follow one another as levels do, so no
    // filter helps them; and a label map is big and its runs long, so the
    // fastest compression loses little.
    bool indexed = type == PNG_COLOR_TYPE_PALETTE;
    png_set_filter(s_->png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : kFilter);
    png_set_compression_level(s_->png, indexed ? 1 : kLevel);
    if (indexed) png_set_compression_strategy(s_->png, Z_RLE);
    png_set_IHDR(s_->png, s_->info, width, height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_color palette[256];
    for (int i = 0; i < n && i < 256; i++)
        palette[i] = png_color{png_byte(colours[i] >> 16), png_byte(colours[i] >> 8), png_byte(colours[i])};
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(s_->png, s_->info, palette, n);
    png_write_info(s_->png, s_->info);
    return true;
}

void PngStream::row(const uint8_t* pixels)
{
    if (s_->failed) return;
    if (setjmp(png_jmpbuf(s_->png))) {
        s_->failed = true;
        return;
    }
    png_write_row(s_->png, pixels);
}

static bool end_png(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

bool PngStream::finish(std::string* error)
{
    bool ok = !s_->failed && end_png(s_->png, s_->info);
    if (!ok) *error = errno != 0 ? strerror(errno) : s_->err.message;
    png_destroy_write_struct(&s_->png, &s_->info);
    FILE* f = s_->f;
    s_->f = nullptr;
    return close_temp(f, s_->tmp, s_->path, ok, error);
}

bool write_text_file(const std::string& path, const std::string& text, std::string* error)
{
    std::string tmp;
    FILE* f = open_temp(path, &tmp, error);
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    if (!ok) *error = strerror(errno);
    return close_temp(f, tmp, path, ok, error);
}
