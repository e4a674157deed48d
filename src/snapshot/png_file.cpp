#include "snapshot/png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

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
    std::string tmp = folder_of(path) + "/.hsv-snapshot-XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    // A new file gets the usual permissions, not mkstemp's private ones.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* f = fdopen(fd, "wb");
    if (!f) *error = strerror(errno);
    bool ok = f && encode_png(f, pic, alpha, error);
    if (ok && (fflush(f) != 0 || fsync(fd) != 0)) {
        *error = strerror(errno);
        ok = false;
    }
    if (f ? fclose(f) != 0 : close(fd) != 0) {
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
