/*
 * Reads a picture's labels, either from a mask or from an image of class indices, and passes the
 * picture's rows to a callback alongside the matching row of labels. It also sums pick figures and
 * builds the JSON pieces that hsv-range prints: strings, percentages, figures and OpenCV bounds.
 * read_labelled_rows reads the whole label image before the picture, so each picture row can be
 * paired with its label row by a running row index. The row readers deliver rows through
 * callbacks, and the first callback sizes its buffer from the ImageInfo. That needs the reader to
 * fill the ImageInfo before it delivers the first row.
 */
#include "range/labelled.h"

#include <cstdio>
#include <cstring>

#include "colour/opencv.h"
#include "colour/picks.h"

// Each pixel gets one kind. Alpha 0 means unlabelled (0). Otherwise any non-zero RGB channel makes
// it object and black makes it background. For example, (0,0,0,255) becomes kPickBackground,
// (10,0,0,255) becomes kPickObject and (200,200,200,0) becomes 0.
bool read_mask(const std::string& path, Labels* l, std::string* error)
{
    ImageInfo info;
    // Offset of the next row in l->kind. Rows arrive top to bottom, so it grows by one width per
    // row.
    size_t at = 0;
    bool ok = read_image(
        path,
        [&](const uint8_t* rgba, int width) {
            // The whole buffer is sized once, on the first row, from the size the reader stored in
            // info.
            if (at == 0) l->kind.resize(size_t(info.width) * size_t(info.height));
            uint8_t* kind = l->kind.data() + at;
            for (int x = 0; x < width; x++, rgba += 4)
                kind[x] = rgba[3] == 0 ? 0 : (rgba[0] | rgba[1] | rgba[2]) ? kPickObject : kPickBackground;
            at += size_t(width);
        },
        &info, error);
    l->width = info.width;
    l->height = info.height;
    return ok;
}

// Label bytes are copied unchanged as kinds. With classes = 3, the values 0 to 3 and
// kUnlabelledLevel pass, and a 4 is recorded as the error. Only the first bad label is kept. Later
// rows are still copied so the reader runs to its end.
bool read_class_labels(const std::string& path, int classes, Labels* l, std::string* error)
{
    ImageInfo info;
    size_t at = 0;
    std::string bad;
    bool ok = read_labels(
        path,
        [&](const uint8_t* label, int width) {
            if (at == 0) l->kind.resize(size_t(info.width) * size_t(info.height));
            if (bad.empty())
                for (int x = 0; x < width; x++)
                    if (label[x] > classes && label[x] != kUnlabelledLevel) {
                        // The y coordinate is the number of rows already stored. In the third row
                        // of a 100-wide image, at = 200, which gives y = 2.
                        bad = path + ": label " + std::to_string(label[x]) + " at " + std::to_string(x) + "," +
                              std::to_string(at / size_t(width)) + " has no class: " + std::to_string(classes) +
                              (classes == 1 ? " name was" : " names were") +
                              " given (0 the background, 255 unlabelled)";
                        break;
                    }
            memcpy(l->kind.data() + at, label, size_t(width));
            at += size_t(width);
        },
        &info, error);
    l->width = info.width;
    l->height = info.height;
    // A reader failure's own error wins over a bad label, because bad replaces *error only when
    // the read succeeded.
    if (ok && !bad.empty()) {
        *error = bad;
        return false;
    }
    return ok;
}

// Labels are read in full first. The picture is then streamed, and row y gets label row y. A
// failed label read stops before the picture is opened.
bool read_labelled_rows(const Labelled& item, Labels* labels, int classes, std::string* error,
                        const std::function<void(const uint8_t*, const uint8_t*, int)>& row)
{
    if (!(classes ? read_class_labels(item.mask, classes, labels, error) : read_mask(item.mask, labels, error)))
        return false;
    ImageInfo info;
    bool same = true;
    int y = 0;
    bool ok = read_image(
        item.picture,
        [&](const uint8_t* rgba, int width) {
            // Once the picture's size is seen to differ from the labels', no more rows are passed
            // on. This keeps the label pointer within the buffer; the mismatch is reported after
            // the read.
            same = same && info.width == labels->width && info.height == labels->height;
            if (same) row(rgba, labels->kind.data() + size_t(y++) * size_t(width), width);
        },
        &info, error);
    if (!ok) return false;
    if (info.width != labels->width || info.height != labels->height) {
        *error = item.picture + ": " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                 ", but its " + (classes ? "labels " : "mask ") + item.mask + " is " + std::to_string(labels->width) + " x " +
                 std::to_string(labels->height);
        return false;
    }
    return true;
}


// Adds the four counts field by field. An empty list gives all zeros.
PickFigures total(const std::vector<PickFigures>& figures)
{
    PickFigures t{0, 0, 0, 0};
    for (const PickFigures& f : figures) {
        t.object_in += f.object_in;
        t.object_out += f.object_out;
        t.background_in += f.background_in;
        t.background_out += f.background_out;
    }
    return t;
}

// A JSON string: quotes, backslashes and control characters escaped, and
// bytes that are not UTF-8 replaced by U+FFFD, so that any file name makes
// valid JSON.
std::string json_string(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The UTF-8 sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2,
        // 1110xxxx gives 3 and 11110xxx gives 4. A continuation byte (10xxxxxx) or 11111xxx as a
        // lead gives 0, which is invalid. For example, 0xC3 >> 5 = 6, so the length is 2.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = n > 0 && i + n <= s.size();
        // Every following byte of the sequence must have the form 10xxxxxx.
        for (size_t k = 1; valid && k < n; k++) valid = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
        if (!valid) {
            out += "\\ufffd";
            // Only one byte is skipped, so the next byte is judged afresh as a lead byte.
            i++;
        } else if (c == '"' || c == '\\') {
            out += '\\', out += char(c), i++;
        } else if (c < 0x20) {
            char e[8];
            snprintf(e, sizeof e, "\\u%04x", c);
            out += e, i++;
        } else {
            out.append(s, i, n), i += n;
        }
    }
    return out + "\"";
}

std::string percent(uint64_t part, uint64_t whole)
{
    char t[32];
    // With part 1 and whole 3 this prints "33.3".
    snprintf(t, sizeof t, "%.1f", whole ? 100.0 * double(part) / double(whole) : 0.0);
    return t;
}

std::string json_figures(const PickFigures& f)
{
    auto n = [](uint64_t v) { return std::to_string(v); };
    // Precision is object_in over every pixel inside the range (object_in + background_in). Recall
    // is object_in over every object pixel (object_in + object_out). With object_in 90,
    // background_in 10 and object_out 30, the precision is 90.0 and the recall is 75.0.
    return "{\"precision\": " + percent(f.object_in, f.object_in + f.background_in) +
           ", \"recall\": " + percent(f.object_in, f.object_in + f.object_out) + ", \"object_in\": " +
           n(f.object_in) + ", \"object_out\": " + n(f.object_out) + ", \"background_in\": " + n(f.background_in) +
           ", \"background_out\": " + n(f.background_out) + "}";
}

std::string json_bounds(const HsvRange& r)
{
    Bounds8 box[2];
    // n is how many of the two boxes opencv_bounds filled; a comma separates each box after the
    // first.
    int n = opencv_bounds(r, box);
    std::string out = "[";
    for (int i = 0; i < n; i++) {
        char t[80];
        snprintf(t, sizeof t, "%s[%d, %d, %d, %d, %d, %d]", i ? ", " : "", box[i].lo[0], box[i].lo[1], box[i].lo[2],
                 box[i].hi[0], box[i].hi[1], box[i].hi[2]);
        out += t;
    }
    return out + "]";
}

