#include "snapshot/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "view/state.h"
#include "colour/printable.h"
#include "options/options.h"
#include "scene/marks.h"

const char usage_text[] =
    "Usage: hsv-snapshot [options] -o FILE\n"
    "Writes the picture of one view of the HSV colour solid to a PNG file,\n"
    "pixel for pixel what the viewer's window shows in that view.\n"
    "\n"
    "  --tilt DEG      tilt from the value axis, an integer 0..180 (default 75)\n"
    "  --turn DEG      turn about the value axis, an integer 0..359 (default 0)\n"
    "  --prism         the hexagonal prism (default: the hexcone)\n"
    "  --tree          the six constant-hue leaves (default: the outer surfaces)\n"
    "  --wireframe     wireframe (default: surface)\n"
    "  --outline       the solid as its outline only (the default with --image)\n"
    "  --axes          show the axes\n"
    "  --gamma         gamma correction on\n"
    "  --mark COLOUR   mark where a colour lies (repeatable): #rgb, #rrggbb,\n"
    "                  rgb(R, G, B), hsv(H, S%, V%) or a CSS colour name\n"
    "  --readout X,Y   the read-out line of pixel (X, Y), as a press there in the viewer\n"
    "                  shows it (X 0..799, Y 0..599)\n"
    "  --image FILE    show the colours of a PNG or JPEG as a cloud in the solid, seen\n"
    "                  through its outline unless --surface or --wireframe is given;\n"
    "                  '-' reads standard input\n"
    "  --surface       surface, also with --image\n"
    "  --range H1-H2,S1-S2,V1-V2\n"
    "                  show this range's shape in the solid (hue in degrees, may wrap\n"
    "                  as 340-20; saturation and value in percent); with --image also\n"
    "                  dim the colours outside it and give the share of the pixels inside\n"
    "  --units UNITS   the units --range is written in: degrees (the default), opencv\n"
    "                  (H 0-179, S and V 0-255, as OpenCV's 8-bit HSV) or opencv-full\n"
    "                  (H 0-255)\n"
    "  --mask-out FILE with --image and --range: also write the binary mask, a grey PNG\n"
    "                  of the picture's size, 255 inside the range and 0 outside\n"
    "  --preview-out FILE\n"
    "                  with --image and --range: also write the picture with the pixels\n"
    "                  outside the range dimmed, as a PNG\n"
    "  --no-text       leave out the overlay text (marks' labels and the read-out too)\n"
    "  --transparent   background fully transparent (RGBA PNG; default: the window's grey, RGB PNG)\n"
    "  --crop          trim to the smallest rectangle holding every pixel that is not background\n"
    "  -o FILE         the PNG to write; '-' writes it to standard output\n"
    "  -h, --help      this text\n"
    "  --version       name and version\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad command line or image.\n";

// A whole decimal number, optionally negative, within lo..hi; unit names
// what it counts in the message.
static bool parse_whole(const std::string& name, const std::string& text, const char* unit, int lo,
                        int hi, int* out, std::string* error)
{
    size_t digits = text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0);
    if (text.empty() || text == "-" || digits != std::string::npos) {
        *error = name + ": '" + printable(text) + "' is not a whole number of " + unit;
        return false;
    }
    errno = 0;
    long v = strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) {
        *error = name + ": " + printable(text) + " is out of range (" + std::to_string(lo) + ".." + std::to_string(hi) + ")";
        return false;
    }
    *out = (int)v;
    return true;
}

bool parse_options(const std::vector<std::string>& args, Options* o, std::string* error)
{
    std::set<std::string> given;  // the options with a value that come once
    bool seen_surface = false, seen_wireframe = false, seen_outline = false;
    RangeArg range;
    for (size_t i = 0; i < args.size(); i++) {
        Arg a = split_arg(args[i]);
        std::string arg = a.name, value = a.value;
        bool has_value = a.has_value;
        bool takes_value = arg == "--tilt" || arg == "--turn" || arg == "-o" || arg == "--mark" ||
                           arg == "--readout" || arg == "--image" || arg == "--range" ||
                           arg == "--mask-out" || arg == "--preview-out" || arg == "--units";
        if (has_value && !takes_value) {
            *error = printable(arg) + " takes no value";
            return false;
        }
        if (takes_value && !has_value) {
            if (i + 1 == args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (takes_value && arg != "--mark" && !given.insert(arg).second) {
            *error = arg + " given twice";
            return false;
        }

        if (arg == "-h" || arg == "--help") {
            o->help = true;
            return true;
        } else if (arg == "--version") {
            o->version = true;
            return true;
        } else if (arg == "--tilt") {
            if (!parse_whole(arg, value, "degrees", 0, 180, &o->view.ith, error)) return false;
        } else if (arg == "--turn") {
            if (!parse_whole(arg, value, "degrees", 0, 359, &o->view.iph, error)) return false;
        } else if (arg == "-o") {
            if (value.empty()) {
                *error = "-o: the file name is empty";
                return false;
            }
            o->output = value;
        } else if (arg == "--mark") {
            if (!add_mark(value, error)) {
                *error = "--mark: " + *error;
                return false;
            }
        } else if (arg == "--readout") {
            size_t comma = value.find(',');
            if (comma == std::string::npos) {
                *error = "--readout: '" + printable(value) + "' is not X,Y";
                return false;
            }
            if (!parse_whole("--readout X", value.substr(0, comma), "pixels", 0, 799, &o->press_x, error) ||
                !parse_whole("--readout Y", value.substr(comma + 1), "pixels", 0, 599, &o->press_y, error))
                return false;
        } else if (arg == "--image") {
            if (value.empty()) {
                *error = "--image: the file name is empty";
                return false;
            }
            o->image = value;
        } else if (arg == "--range") {
            range.text = value;
            range.given = o->has_range = true;
        } else if (arg == "--units") {
            range.units = value;
            range.units_given = true;
        } else if (arg == "--mask-out" || arg == "--preview-out") {
            if (!out_file(arg, value, error)) return false;
            (arg == "--mask-out" ? o->mask_out : o->preview_out) = value;
        } else if (arg == "--surface") {
            seen_surface = true;
        } else if (arg == "--prism") {
            o->view.prism = 1;
        } else if (arg == "--tree") {
            o->view.tree = 1;
        } else if (arg == "--wireframe") {
            seen_wireframe = true;
        } else if (arg == "--outline") {
            seen_outline = true;
        } else if (arg == "--axes") {
            o->view.axis = 1;
        } else if (arg == "--gamma") {
            o->view.gammacorr = 1;
        } else if (arg == "--no-text") {
            o->text = false;
        } else if (arg == "--transparent") {
            o->transparent = true;
        } else if (arg == "--crop") {
            o->crop = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option '" + printable(arg) + "'";
            return false;
        } else {
            *error = "unexpected argument '" + printable(arg) + "'";
            return false;
        }
    }
    if (seen_surface && seen_wireframe) {
        *error = "--surface and --wireframe together";
        return false;
    }
    if (seen_outline && (seen_surface || seen_wireframe)) {
        *error = std::string("--outline and ") + (seen_surface ? "--surface" : "--wireframe") + " together";
        return false;
    }
    bool has_image = !o->image.empty();
    if (range.units_given && !range.given) {
        *error = "--units goes with --range";
        return false;
    }
    if (range.given && !read_range(range, "--range", &o->range, error)) return false;
    if (!check_range_files({o->mask_out, o->preview_out}, o->image, o->has_range, o->output, error)) return false;
    // With a picture the cloud inside is seen whole through the outline.
    o->view.surface = seen_wireframe ? 0 : 1;
    o->view.outline = seen_outline || (has_image && !seen_surface && !seen_wireframe) ? 1 : 0;
    if (seen_outline) outline_asked = 1;  // E is bound, as in the viewer
    if (!given.count("-o")) {
        *error = "no output file: give -o FILE (or -o - for standard output)";
        return false;
    }
    return true;
}
