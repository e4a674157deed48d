// Any bytes as a picture file, read as the programs read one: through
// read_image on a path (here a file in memory), its rows into the colour set.
// A picture is delivered whole (every row once, of the width its header
// gave, within the pixel limit); anything else is refused with one line
// naming the file. The same bytes read as labels (read_labels) are held to
// the same, and a picture read both ways has the same size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "check.h"
#include "image/colour_set.h"
#include "image/image_file.h"
#ifdef HSV_HAVE_TALLY
#include "image/colour_tally.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = memfd_create("picture", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "memfd_create");
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0, "write");
        done += size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    static ColourSet* colours = new ColourSet;
    colours->clear();
#ifdef HSV_HAVE_TALLY
    static ColourTally* tally = new ColourTally;
    tally->clear();
#endif
    ImageInfo info;
    int rows = 0;
    unsigned sum = 0;
    std::string error;
    bool ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            FUZZ_CHECK(info.width > 0 && width == info.width, "a row of " + std::to_string(width) + " pixels");
            FUZZ_CHECK(rows < info.height, "more rows than the header gave");
            rows++;
            // Every byte of the row is read, so that one the decoder left
            // undefined or out of bounds shows.
            for (int i = 0; i < width * 4; i++) sum += rgba[i];
            colours->add_row(rgba, width);
#ifdef HSV_HAVE_TALLY
            tally->add_row(rgba, width);
#endif
        },
        &info, &error);
    // As labels: a byte a pixel, a PNG only.
    ImageInfo label_info;
    int label_rows = 0;
    std::string label_error;
    bool labels_ok = read_labels(
        path,
        [&](const uint8_t* labels, int width) {
            FUZZ_CHECK(label_info.width > 0 && width == label_info.width, "a row of " + std::to_string(width) + " labels");
            FUZZ_CHECK(label_rows < label_info.height, "more label rows than the header gave");
            label_rows++;
            for (int i = 0; i < width; i++) sum += labels[i];
        },
        &label_info, &label_error);
    if (labels_ok) {
        FUZZ_CHECK(ok && label_info.format == "PNG" && label_info.width == info.width &&
                       label_info.height == info.height && label_rows == info.height,
                   "labels read where the picture is not, or of another size");
    } else {
        FUZZ_CHECK(one_line(label_error) && label_error.compare(0, path.size() + 2, path + ": ") == 0, label_error);
    }
    close(fd);
    if (!ok) {
        FUZZ_CHECK(one_line(error), error);
        FUZZ_CHECK(error.compare(0, path.size() + 2, path + ": ") == 0 && error.size() > path.size() + 2, error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    FUZZ_CHECK(info.format == "PNG" || info.format == "JPEG", info.format);
    FUZZ_CHECK(info.width > 0 && info.height > 0, "an empty picture");
    FUZZ_CHECK(uint64_t(info.width) * uint64_t(info.height) <= kMaxImagePixels, "over the limit");
    FUZZ_CHECK(rows == info.height, std::to_string(rows) + " rows of " + std::to_string(info.height));
    uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    FUZZ_CHECK(colours->pixels() <= pixels, "more pixels counted than read");
    FUZZ_CHECK(colours->count() <= colours->pixels(), "more colours than pixels");
#ifdef HSV_HAVE_TALLY
    tally->finish();
    FUZZ_CHECK(tally->pixels() == colours->pixels(), "the tally and the set count different pixels");
    FUZZ_CHECK(tally->size() == colours->count(), "the tally and the set hold different colours");
    uint64_t total = 0;
    for (size_t i = 0; i < tally->size(); i++) {
        FUZZ_CHECK(colours->test(tally->rgb()[i]), "a tallied colour not in the set");
        FUZZ_CHECK(i == 0 || tally->rgb()[i - 1] < tally->rgb()[i], "the tally not sorted");
        total += tally->count()[i];
    }
    FUZZ_CHECK(total == tally->pixels(), "the counts do not add up to the pixels");
#endif
    // Keeps the sum alive.
    if (sum == 0xdeadbeef) fprintf(stderr, " ");
    return 0;
}
