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

// The picture is mostly flat background and smooth gradients: the Sub filter
// with fast deflate gives nearly the smallest file at a fraction of the time
// of the adaptive filters and higher levels.
const int kFilter = PNG_FILTER_SUB;
const int kLevel = 2;

struct PngError {
    std::string message;
};

void on_error(png_structp png, png_const_charp msg)
{
    static_cast<PngError*>(png_get_error_ptr(png))->message = msg;
    longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

// Encodes into an open stream; false with *error set on failure.
bool encode(FILE* f, const Picture& pic, bool alpha, std::string* error)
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
        if (!encode(stdout, pic, alpha, error) || fflush(stdout) != 0 || ferror(stdout)) {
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
    bool ok = f && encode(f, pic, alpha, error);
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
