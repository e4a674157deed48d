// The range as code to paste: OpenCV's bounds in Python or C++ (with the
// dashboards' inverted-hue line), or NumPy comparisons on floating-point H,
// S and V. With two classes or more, every class that has a range: a dict
// of each one's bounds (or comparisons) and the label map they make, each
// pixel labelled by the first class whose range holds it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/classes.h"
#include "colour/opencv.h"
#include "colour/range.h"
#include "web/web.h"

enum CodeKind { kPython = 0, kCpp = 1, kNumpy = 2 };

// What the bounds are: the range itself in the opencv units; in degrees, the
// 8-bit bounds nearest it.
static std::string bounds_said(Units u)
{
    if (u == Units::kOpenCv)
        return "OpenCV's 8-bit HSV (H 0..179, S and V 0..255): the bounds are the range as written, exact";
    if (u == Units::kOpenCvFull)
        return "OpenCV's 8-bit HSV_FULL (H 0..255, S and V 0..255): the bounds are the range as written, exact";
    return "OpenCV's 8-bit HSV (H 0..179, S and V 0..255)";
}

static std::string conversion(Units u)
{
    return u == Units::kOpenCvFull ? "COLOR_BGR2HSV_FULL" : "COLOR_BGR2HSV";
}

// A number as code writes it: twelve significant digits at most, no float
// noise (0.285, not 0.28500000000000003).
static std::string num(double v)
{
    char text[40];
    snprintf(text, sizeof text, "%.11e", v);
    return number_text(strtod(text, nullptr));
}

static std::string three(const int v[3], const char* sep = ", ")
{
    return std::to_string(v[0]) + sep + std::to_string(v[1]) + sep + std::to_string(v[2]);
}

// The range as a dashboard's sliders take it: hue 0..180 with an "invert
// hue" switch, so that a band through red is the hues it leaves out,
// inverted. '' in opencv-full units, whose hue has 256 steps.
static std::string dashboard(const Bounds8* b, int n, Units u)
{
    if (u == Units::kOpenCvFull) return "";
    const int lo = n == 2 ? b[1].hi[0] + 1 : b[0].lo[0], hi = n == 2 ? b[0].lo[0] - 1 : b[0].hi[0];
    return "dashboards (hue 0-180, invert switch): hue " + std::to_string(lo) + "-" + std::to_string(hi) +
           (n == 2 ? " inverted" : "") + ", saturation " + std::to_string(b[0].lo[1]) + "-" +
           std::to_string(b[0].hi[1]) + ", value " + std::to_string(b[0].lo[2]) + "-" + std::to_string(b[0].hi[2]);
}

static std::string np_box(const Bounds8& b)
{
    return "np.array([" + three(b.lo) + "]), np.array([" + three(b.hi) + "])";
}

static std::string cv_box(const Bounds8& b)
{
    return "cv::Scalar(" + three(b.lo) + "), cv::Scalar(" + three(b.hi) + ")";
}

// NumPy's comparisons for range r on h, s and v (floating-point in degrees,
// else the units' own numbers).
static std::string comparisons(const HsvRange& r)
{
    const bool degrees = r.units == Units::kDegrees;
    auto n = [&](double v) { return degrees ? num(v) : number_text(v); };
    auto level = [&](double v) { return degrees ? num(v / 100) : number_text(v); };
    const std::string hue = r.h1 <= r.h2 ? "(h >= " + n(r.h1) + ") & (h <= " + n(r.h2) + ")"
                                         : "((h >= " + n(r.h1) + ") | (h <= " + n(r.h2) + "))";
    return hue + " & (s >= " + level(r.s1) + ") & (s <= " + level(r.s2) + ") & (v >= " + level(r.v1) +
           ") & (v <= " + level(r.v2) + ")";
}

static std::string join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// The range set, written as text.
static std::string range_code(CodeKind kind, const HsvRange& r, const std::string& text)
{
    const Units u = r.units;
    Bounds8 b[2];
    const int n = opencv_bounds(r, b);
    const std::string board = dashboard(b, n, u);
    std::vector<std::string> lines;
    if (kind == kPython) {
        lines = {"# range " + text + ": " + bounds_said(u)};
        if (!board.empty()) lines.push_back("# " + board);
        std::string mask = "mask = ";
        for (int k = 0; k < n; k++) mask += (k ? " | " : "") + ("cv2.inRange(hsv, " + np_box(b[k]) + ")");
        lines.push_back("hsv = cv2.cvtColor(img, cv2." + conversion(u) + ")");
        lines.push_back(mask);
    } else if (kind == kCpp) {
        lines = {"// range " + text + ": " + bounds_said(u)};
        if (!board.empty()) lines.push_back("// " + board);
        lines.push_back("cv::Mat hsv, mask;");
        lines.push_back("cv::cvtColor(img, hsv, cv::" + conversion(u) + ");");
        if (n == 1) {
            lines.push_back("cv::inRange(hsv, " + cv_box(b[0]) + ", mask);");
        } else {
            lines.push_back("cv::Mat low, high;");
            lines.push_back("cv::inRange(hsv, " + cv_box(b[0]) + ", low);");
            lines.push_back("cv::inRange(hsv, " + cv_box(b[1]) + ", high);");
            lines.push_back("mask = low | high;");
        }
    } else if (u != Units::kDegrees) {
        lines = {"# range " + text + ": " + bounds_said(u), "hsv = cv2.cvtColor(img, cv2." + conversion(u) + ")",
                 "h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]", "mask = " + comparisons(r)};
    } else {
        lines = {"# range " + text + "; hsv: floating-point H in degrees 0..360, S and V 0..1",
                 "# (scikit-image's rgb2hsv gives H in 0..1: multiply it by 360 first)",
                 "h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]", "mask = " + comparisons(r)};
    }
    return join(lines);
}

// A name as a string in Python's and C++'s code alike.
static std::string quoted(const std::string& name)
{
    std::string q = "\"";
    for (char c : name) q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return q + "\"";
}

static const char kLabelSaid[] = "each pixel's label: the first class whose range holds it (1, 2, ...), 0 for none";

// Every class that has a range: its bounds, or its comparisons, by name, and
// the label map.
static std::string classes_code(CodeKind kind, const ColourClasses& c)
{
    const Units u = c.units;
    const char* mark = kind == kCpp ? "//" : "#";
    std::vector<std::string> lines;
    if (kind == kNumpy && u == Units::kDegrees) {
        lines = {"# classes; hsv: floating-point H in degrees 0..360, S and V 0..1",
                 "# (scikit-image's rgb2hsv gives H in 0..1: multiply it by 360 first)"};
    } else {
        lines = {std::string(mark) + " classes: " + bounds_said(u)};
    }
    for (const ColourClass& k : c.list) lines.push_back(std::string(mark) + " " + k.name + " " + range_text(k.range));
    lines.push_back(std::string(mark) + " " + kLabelSaid);
    if (kind == kPython) {
        lines.push_back("hsv = cv2.cvtColor(img, cv2." + conversion(u) + ")");
        lines.push_back("bounds = {");
        for (const ColourClass& k : c.list) {
            Bounds8 b[2];
            const int n = opencv_bounds(k.range, b);
            std::string boxes;
            for (int i = 0; i < n; i++) boxes += (i ? ", " : "") + ("(" + np_box(b[i]) + ")");
            lines.push_back("    " + quoted(k.name) + ": [" + boxes + "],");
        }
        lines.insert(lines.end(), {"}", "labels = np.zeros(hsv.shape[:2], np.uint8)",
                                   "for label, boxes in enumerate(bounds.values(), 1):",
                                   "    mask = np.zeros(hsv.shape[:2], np.uint8)", "    for lo, hi in boxes:",
                                   "        mask |= cv2.inRange(hsv, lo, hi)",
                                   "    labels[(labels == 0) & (mask > 0)] = label"});
    } else if (kind == kCpp) {
        lines.push_back("struct Box { cv::Scalar lo, hi; };");
        lines.push_back("const std::vector<std::pair<std::string, std::vector<Box>>> bounds = {");
        for (const ColourClass& k : c.list) {
            Bounds8 b[2];
            const int n = opencv_bounds(k.range, b);
            std::string boxes;
            for (int i = 0; i < n; i++) boxes += (i ? ", " : "") + ("{" + cv_box(b[i]) + "}");
            lines.push_back("    {" + quoted(k.name) + ", {" + boxes + "}},");
        }
        lines.insert(lines.end(), {"};", "cv::Mat hsv;", "cv::cvtColor(img, hsv, cv::" + conversion(u) + ");",
                                   "cv::Mat labels = cv::Mat::zeros(hsv.size(), CV_8U);",
                                   "for (size_t k = 0; k < bounds.size(); k++) {",
                                   "    cv::Mat mask = cv::Mat::zeros(hsv.size(), CV_8U), box;",
                                   "    for (const Box& b : bounds[k].second) {",
                                   "        cv::inRange(hsv, b.lo, b.hi, box);", "        mask |= box;", "    }",
                                   "    labels.setTo(int(k + 1), mask & (labels == 0));", "}"});
    } else {
        if (u != Units::kDegrees) lines.push_back("hsv = cv2.cvtColor(img, cv2." + conversion(u) + ")");
        lines.push_back("h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]");
        lines.push_back("masks = {");
        for (const ColourClass& k : c.list) lines.push_back("    " + quoted(k.name) + ": " + comparisons(k.range) + ",");
        lines.insert(lines.end(), {"}", "labels = np.zeros(h.shape, np.uint8)",
                                   "for label, mask in enumerate(masks.values(), 1):",
                                   "    labels[(labels == 0) & mask] = label"});
    }
    return join(lines);
}

// The kind of code the page shows (0 OpenCV in Python, 1 in C++, 2 NumPy),
// and the code of it.
static CodeKind kind_asked = kPython;
static std::string code;

void fill_code(uint32_t* at, int32_t* length)
{
    if (class_count() >= 2) {
        const ColourClasses& c = labelled_classes();
        code = c.list.empty() ? "" : classes_code(kind_asked, c);
    } else {
        code = page_range.set ? range_code(kind_asked, page_range.range, page_record.text) : "";
    }
    *at = uint32_t(reinterpret_cast<uintptr_t>(code.c_str()));
    *length = int32_t(code.size());
}

// The page shows code of kind k from now: the record's code is of it.
// Returns 1, or 0 for no such kind.
EXPORT("code_kind") int web_code_kind(int k)
{
    if (k < kPython || k > kNumpy) return 0;
    kind_asked = CodeKind(k);
    fill_code(&page_record.code_at, &page_record.code_length);
    return 1;
}
