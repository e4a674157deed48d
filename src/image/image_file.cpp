#include "image/image_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <png.h>

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};


// Both libraries report failures by longjmp back to the reading function, so
// everything a reader owns lives in one object declared before its setjmp and
// freed by its destructor, and the frames that are jumped over hold nothing
// that needs destroying.

struct PngRead {
    FILE* f;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[300] = "", warning[200] = "";
    std::unique_ptr<uint8_t[]> pixels, labels;
    std::unique_ptr<png_bytep[]> rows;

    explicit PngRead(FILE* file) : f(file) {}
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void png_fail(png_structp png, png_const_charp msg)
{
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    // A side over the user limit is a warning followed by "Invalid IHDR data".
    if (strstr(r->warning, "exceeds user limit"))
        snprintf(r->message, sizeof r->message, "%s: more than the limit of 2^30 pixels", r->warning);
    else
        snprintf(r->message, sizeof r->message, "%s", msg);
    longjmp(png_jmpbuf(png), 1);
}

// Otherwise warnings are about ancillary chunks (a bad CRC, a known-bad
// colour profile); the pixels are read as they are.
void png_warn(png_structp png, png_const_charp msg)
{
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    snprintf(r->warning, sizeof r->warning, "%s", msg);
}

void png_read_file(png_structp png, png_bytep data, size_t n)
{
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (fread(data, 1, n, r->f) == n) return;
    png_error(png, ferror(r->f) ? strerror(errno) : "truncated");
}

// A header may ask for gigabytes; where they cannot be had, the picture is
// refused like any other bad one rather than ending the program.
template <class T>
T* png_buffer(png_structp png, size_t n, png_uint_32 width, png_uint_32 height)
{
    T* p = new (std::nothrow) T[n];
    if (!p) {
        char msg[100];
        snprintf(msg, sizeof msg, "not enough memory to read %u x %u pixels", unsigned(width), unsigned(height));
        png_error(png, msg);
    }
    return p;
}

// With 'labels', a palette or grey PNG of 8 bits or fewer is read as a
// byte a pixel: its palette index or grey level, kUnlabelledLevel where the
// pixel is fully transparent.
bool read_png(FILE* f, const ImageRow& row, ImageInfo* info, std::string* reason, bool labels = false)
{
    PngRead r(f);
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, png_fail, png_warn);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.info) {
        *reason = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(r.png))) {
        *reason = r.message;
        return false;
    }
    png_set_read_fn(r.png, &r, png_read_file);
    png_set_sig_bytes(r.png, sizeof kPngSignature);
    png_set_user_limits(r.png, kMaxImagePixels, kMaxImagePixels);
    png_set_chunk_cache_max(r.png, 1000);
    png_set_chunk_malloc_max(r.png, 8 << 20);
    png_read_info(r.png, r.info);

    png_uint_32 width = png_get_image_width(r.png, r.info), height = png_get_image_height(r.png, r.info);
    if (uint64_t(width) * height > kMaxImagePixels) {
        *reason = too_many_pixels(width, height);
        return false;
    }
    int type = png_get_color_type(r.png, r.info);
    // A label's index: the palette's index (with its alpha from tRNS), or the
    // grey level (with its alpha, as 8 bits).
    png_bytep palette_alpha = nullptr;
    int palette_alphas = 0;
    if (labels) {
        if ((type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_GRAY_ALPHA) ||
            png_get_bit_depth(r.png, r.info) > 8) {
            *reason = "labels are a palette or grey PNG of 8 bits or fewer, not " + std::string(
                type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA
                    ? "16-bit grey" : "colour");
            return false;
        }
        if (type == PNG_COLOR_TYPE_PALETTE) {
            png_set_packing(r.png);
            if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
                png_get_tRNS(r.png, r.info, &palette_alpha, &palette_alphas, nullptr);
        } else {
            png_set_expand(r.png);
        }
    } else {
        // To 8-bit RGBA, whatever the colour type and depth; 16-bit samples are
        // rounded, v * 255 / 65535 to the nearest.
        png_set_scale_16(r.png);
        png_set_expand(r.png);
        png_set_gray_to_rgb(r.png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS))
            png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
    }
    int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    size_t bytes = labels ? png_get_channels(r.png, r.info) : 4;
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * bytes)
        png_error(r.png, labels ? "cannot read as labels" : "cannot convert to RGBA");
    if (labels) r.labels.reset(png_buffer<uint8_t>(r.png, width, width, height));
    // Hands a row on: as it is, or as a label a pixel.
    auto give = [&](const uint8_t* p) {
        if (!labels) return row(p, int(width));
        uint8_t* out = r.labels.get();
        for (png_uint_32 x = 0; x < width; x++, p += bytes) {
            bool clear = bytes == 2 ? p[1] == 0 : p[0] < palette_alphas && palette_alpha[p[0]] == 0;
            out[x] = clear ? kUnlabelledLevel : p[0];
        }
        row(out, int(width));
    };

    if (info) *info = ImageInfo{int(width), int(height), "PNG"};
    if (passes == 1) {
        r.pixels.reset(png_buffer<uint8_t>(r.png, size_t(width) * bytes, width, height));
        for (png_uint_32 y = 0; y < height; y++) {
            png_read_row(r.png, r.pixels.get(), nullptr);
            give(r.pixels.get());
        }
    } else {
        // Adam7 spreads every row over seven passes, so libpng's row API needs
        // the whole picture at once: 4 bytes a pixel, 48 MB for 12 megapixels,
        // 4 GiB at the limit.
        r.pixels.reset(png_buffer<uint8_t>(r.png, size_t(width) * height * bytes, width, height));
        r.rows.reset(png_buffer<png_bytep>(r.png, height, width, height));
        for (png_uint_32 y = 0; y < height; y++) r.rows[y] = r.pixels.get() + size_t(y) * width * bytes;
        png_read_image(r.png, r.rows.get());
        for (png_uint_32 y = 0; y < height; y++) give(r.rows[y]);
    }
    // Up to IEND, so that a file cut short after its pixels is still refused.
    png_read_end(r.png, nullptr);
    return true;
}

struct JpegRead {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_source_mgr src;
    jmp_buf jump;
    bool created = false;
    char message[JMSG_LENGTH_MAX] = "";
    FILE* f;
    const uint8_t* head;  // the bytes read to tell the format, given first
    size_t head_size;
    std::unique_ptr<uint8_t[]> buffer{new uint8_t[kBuffer]};
    std::unique_ptr<uint8_t[]> pixels;
    std::unique_ptr<JSAMPROW[]> rows;
    static constexpr size_t kBuffer = 64 * 1024;

    JpegRead(FILE* file, const uint8_t* h, size_t n) : f(file), head(h), head_size(n) {}
    ~JpegRead()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

JpegRead* reader(j_common_ptr cinfo) { return static_cast<JpegRead*>(cinfo->client_data); }

[[noreturn]] void jpeg_fail_with(j_common_ptr cinfo, const char* msg)
{
    JpegRead* r = reader(cinfo);
    snprintf(r->message, sizeof r->message, "%s", msg);
    longjmp(r->jump, 1);
}

[[noreturn]] void jpeg_fail(j_common_ptr cinfo)
{
    char msg[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, msg);
    jpeg_fail_with(cinfo, msg);
}

// A warning (level -1) is libjpeg finding corrupt data and going on with a
// guess, such as grey for a missing part of the picture: it is a failure here.
void jpeg_message(j_common_ptr cinfo, int level)
{
    if (level < 0) jpeg_fail(cinfo);
}

void source_init(j_decompress_ptr) {}
void source_term(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo)
{
    JpegRead* r = reader(j_common_ptr(cinfo));
    if (r->head) {
        cinfo->src->next_input_byte = r->head;
        cinfo->src->bytes_in_buffer = r->head_size;
        r->head = nullptr;
        return TRUE;
    }
    size_t n = fread(r->buffer.get(), 1, JpegRead::kBuffer, r->f);
    if (n == 0) jpeg_fail_with(j_common_ptr(cinfo), ferror(r->f) ? strerror(errno) : "truncated");
    cinfo->src->next_input_byte = r->buffer.get();
    cinfo->src->bytes_in_buffer = n;
    return TRUE;
}

void source_skip(j_decompress_ptr cinfo, long n)
{
    jpeg_source_mgr* src = cinfo->src;
    while (n > long(src->bytes_in_buffer)) {
        n -= long(src->bytes_in_buffer);
        source_fill(cinfo);
    }
    if (n > 0) {
        src->next_input_byte += n;
        src->bytes_in_buffer -= size_t(n);
    }
}

bool read_jpeg(FILE* f, const uint8_t* head, size_t head_size, const ImageRow& row, ImageInfo* info,
               std::string* reason)
{
    JpegRead r(f, head, head_size);
    r.cinfo.err = jpeg_std_error(&r.err);
    r.err.error_exit = jpeg_fail;
    r.err.emit_message = jpeg_message;
    r.cinfo.client_data = &r;
    if (setjmp(r.jump)) {
        *reason = r.message;
        return false;
    }
    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.src.init_source = source_init;
    r.src.fill_input_buffer = source_fill;
    r.src.skip_input_data = source_skip;
    r.src.resync_to_restart = jpeg_resync_to_restart;
    r.src.term_source = source_term;
    r.src.next_input_byte = nullptr;
    r.src.bytes_in_buffer = 0;
    r.cinfo.src = &r.src;
    jpeg_read_header(&r.cinfo, TRUE);

    uint64_t width = r.cinfo.image_width, height = r.cinfo.image_height;
    if (width * height > kMaxImagePixels) {
        *reason = too_many_pixels(width, height);
        return false;
    }
    if (r.cinfo.jpeg_color_space == JCS_CMYK || r.cinfo.jpeg_color_space == JCS_YCCK) {
        *reason = "CMYK JPEG is not supported";
        return false;
    }
    // A progressive JPEG is decoded from all its coefficients, kept whole:
    // 2 bytes per sample of each component (36 MB for 12 megapixels in 4:2:0).
    r.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&r.cinfo);

    if (info) *info = ImageInfo{int(width), int(height), "JPEG"};
    int n = r.cinfo.rec_outbuf_height;
    // Rows that start 16 bytes past a 64-byte line: into a buffer aligned to
    // 32 bytes the decoder's vector code writes past the cache, and the caller
    // then reads every row back from memory. That made adding a 12-megapixel
    // photo's pixels to its colour set 1.5 times as slow here.
    size_t stride = (size_t(width) * 4 + 63) / 64 * 64;
    r.pixels.reset(new uint8_t[size_t(n) * stride + 80]);
    uint8_t* first = r.pixels.get() + (64 - reinterpret_cast<uintptr_t>(r.pixels.get()) % 64) % 64 + 16;
    r.rows.reset(new JSAMPROW[n]);
    for (int i = 0; i < n; i++) r.rows[i] = first + size_t(i) * stride;
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
        JDIMENSION got = jpeg_read_scanlines(&r.cinfo, r.rows.get(), JDIMENSION(n));
        for (JDIMENSION i = 0; i < got; i++) row(r.rows[i], int(width));
    }
    // Up to EOI, so that a file cut short after its last row is still refused.
    jpeg_finish_decompress(&r.cinfo);
    return true;
}

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f != stdin) fclose(f);
    }
};

}  // namespace

// Opens the file and reads it by its first bytes: a JPEG (unless 'labels')
// or a PNG.
static bool read_file(const std::string& path, const ImageRow& row, ImageInfo* info, std::string* error, bool labels)
{
    std::string reason;
    bool ok = false;
    std::unique_ptr<FILE, FileCloser> file(path == "-" ? stdin : fopen(path.c_str(), "rb"));
    struct stat st;
    uint8_t head[8];
    size_t n = 0;
    if (!file) {
        reason = strerror(errno);
    } else if (fstat(fileno(file.get()), &st) == 0 && S_ISDIR(st.st_mode)) {
        reason = "is a directory";
    } else if ((n = fread(head, 1, sizeof head, file.get())) < sizeof head && ferror(file.get())) {
        reason = strerror(errno);
    } else if (n == 0) {
        reason = "empty file";
    } else if (n >= sizeof kJpegSignature && memcmp(head, kJpegSignature, sizeof kJpegSignature) == 0) {
        if (labels)
            reason = "labels are a palette or grey PNG, not a JPEG (whose levels are not kept exactly)";
        else
            ok = read_jpeg(file.get(), head, n, row, info, &reason);
    } else if (n == sizeof kPngSignature && memcmp(head, kPngSignature, n) == 0) {
        ok = read_png(file.get(), row, info, &reason, labels);
    } else if (memcmp(head, kPngSignature, n) == 0 || memcmp(head, kJpegSignature, std::min(n, sizeof kJpegSignature)) == 0) {
        reason = "truncated";
    } else {
        reason = "not a PNG or JPEG file";
    }
    if (!ok) *error = (path == "-" ? std::string("standard input") : path) + ": " + reason;
    return ok;
}

bool read_image(const std::string& path, const ImageRow& row, ImageInfo* info, std::string* error)
{
    return read_file(path, row, info, error, false);
}

bool read_labels(const std::string& path, const ImageRow& row, ImageInfo* info, std::string* error)
{
    return read_file(path, row, info, error, true);
}
