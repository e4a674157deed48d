/*
 * Parses the snapshot tool's command line into Options. read_options walks the arguments against
 * snapshot_options, hands each recognised option to take() and refuses any bare argument. take()
 * stores most values straight into Options; it keeps the mode flags and the raw range text in a
 * Given, because those are only checked against each other once every option has been read.
 * parse_options then rejects conflicting flags and a stray --units, parses the range and checks
 * the range output files. Last, it settles the view's surface and outline modes and requires an
 * output file.
 */
#include "snapshot/options.h"

#include "view/state.h"
#include "colour/printable.h"
#include "options/options.h"
#include "options/reader.h"
#include "scene/marks.h"

// Printed for --help. The exit statuses it lists match main's returns: 2 when parsing or reading
// input fails, 1 when a file cannot be written.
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
    "  --classes-file FILE\n"
    "                  show each class of a classes file ('units UNITS', then 'NAME RANGE'\n"
    "                  a line) as its range's shape in the class's colour, the middle of\n"
    "                  its range; with --image also draw each colour of the cloud in the\n"
    "                  colour of the first class whose range holds it, the rest dimmed\n"
    "  --no-text       leave out the overlay text (marks' labels and the read-out too)\n"
    "  --transparent   background fully transparent (RGBA PNG; default: the window's grey, RGB PNG)\n"
    "  --crop          trim to the smallest rectangle holding every pixel that is not background\n"
    "  -o FILE         the PNG to write; '-' writes it to standard output\n"
    "  -h, --help      this text\n"
    "  --version       name and version\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad command line, image or\n"
    "classes file.\n";

namespace {

// What the options gather beyond Options itself, for the checks across them.
struct Given {
    // Points at the caller's Options; take() writes through it and does not own it.
    Options* o = nullptr;
    // Holds the raw --range and --units text. It is parsed only after all options are read, so
    // --units may come before or after --range.
    RangeArg range;
    // Kept aside so they can be checked against each other, then resolved into view.surface and
    // view.outline.
    bool surface = false, wireframe = false, outline = false;
};

}  // namespace

// The view's defaults are the table's, which the page's address shares.
static_assert(View{}.ith == option::tilt.whole.start && View{}.iph == option::turn.whole.start);

// Takes one option into o, or into what is checked across them once all
// are read.
static bool take(Given* g, const Option& given, const OptionValue& v, std::string* error)
{
    Options& o = *g->o;
    View& view = o.view;
    // add_mark's result is returned as it is, so a bad colour makes take fail with add_mark's
    // message.
    if (given.is(option::mark)) return add_mark(v.text, error);
    if (given.is(option::help)) o.help = true;
    if (given.is(option::version)) o.version = true;
    if (given.is(option::tilt)) view.ith = v.number;
    if (given.is(option::turn)) view.iph = v.number;
    if (given.is(option::prism)) view.prism = 1;
    if (given.is(option::tree)) view.tree = 1;
    if (given.is(option::axes)) view.axis = 1;
    if (given.is(option::gamma)) view.gammacorr = 1;
    if (given.is(option::wireframe)) g->wireframe = true;
    if (given.is(option::outline)) g->outline = true;
    if (given.is(option::surface)) g->surface = true;
    if (given.is(option::no_text)) o.text = false;
    if (given.is(option::transparent)) o.transparent = true;
    if (given.is(option::crop)) o.crop = true;
    if (given.is(option::image)) o.image = v.text;
    if (given.is(option::mask_out)) o.mask_out = v.text;
    if (given.is(option::preview_out)) o.preview_out = v.text;
    if (given.is(option::classes_file)) o.classes_file = v.text;
    if (given.is(option::output)) o.output = v.text;
    // The X,Y pair arrives split: X in v.number and Y in v.y.
    if (given.is(option::readout)) {
        o.press_x = v.number;
        o.press_y = v.y;
    }
    // has_range is set as soon as --range appears; the text itself is parsed later, and a failure
    // there makes parse_options return false.
    if (given.is(option::range)) {
        g->range.text = v.text;
        g->range.given = o.has_range = true;
    }
    if (given.is(option::units)) {
        g->range.units = v.text;
        g->range.units_given = true;
    }
    return true;
}

// The checks across options run in a fixed order, so the first failing one supplies the message:
// mode conflicts, --units without --range, the range text, the range output files, and last a
// missing -o.
bool parse_options(const std::vector<std::string>& args, Options* o, std::string* error)
{
    Given g;
    g.o = o;
    OptionHandlers handlers{
        [&](const Option& given, const OptionValue& v, std::string* e) { return take(&g, given, v, e); },
        [](const std::string& arg, std::string* e) {
            *e = "unexpected argument '" + printable(arg) + "'";
            return false;
        }};
    if (!read_options(args, snapshot_options, handlers, error)) return false;
    // Help or version ends parsing here, so "hsv-snapshot -h" succeeds with no -o and no other
    // checks.
    if (o->help || o->version) return true;
    RangeArg& range = g.range;
    if (g.surface && g.wireframe) {
        *error = "--surface and --wireframe together";
        return false;
    }
    // If surface is false, only wireframe can be set at this point. For example, --outline
    // --wireframe reports "--outline and --wireframe together".
    if (g.outline && (g.surface || g.wireframe)) {
        *error = std::string("--outline and ") + (g.surface ? "--surface" : "--wireframe") + " together";
        return false;
    }
    bool has_image = !o->image.empty();
    // --units alone is refused rather than silently ignored.
    if (range.units_given && !range.given) {
        *error = "--units goes with --range";
        return false;
    }
    // The label "--range" is passed to read_range for its messages; the parsed range goes into
    // o->range.
    if (range.given && !read_range(range, "--range", &o->range, error)) return false;
    // The mask and preview paths are checked together with the image, whether a range was given,
    // and the output path.
    if (!check_range_files({o->mask_out, o->preview_out}, o->image, o->has_range, o->output, error)) return false;
    // With a picture the cloud inside is seen whole through the outline.
    o->view.surface = g.wireframe ? 0 : 1;
    // Outline is on for --outline, or for --image with neither --surface nor --wireframe. So
    // --image alone gives 1, and --image --surface gives 0.
    o->view.outline = g.outline || (has_image && !g.surface && !g.wireframe) ? 1 : 0;
    if (g.outline) outline_asked = 1;  // E is bound, as in the viewer
    // Checked last, so a conflict's message takes precedence over a missing -o.
    if (o->output.empty()) {
        *error = "no output file: give -o FILE (or -o - for standard output)";
        return false;
    }
    return true;
}
