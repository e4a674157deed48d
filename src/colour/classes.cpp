/*
 * Reads and writes the classes file and the comma-separated class-name list, checks class names,
 * and labels a colour by its classes. parse_classes walks the text a line at a time: the first
 * line that is neither blank nor a '#' comment must set the units, and each later one is a name
 * checked by valid_class_name and a range read in those units by parse_range. classes_text writes
 * the same form back. class_colour gives a class its display colour from the middle of its range,
 * and class_of tries the classes in list order, so an earlier class wins where ranges overlap.
 */
#include "colour/classes.h"

#include <cmath>

#include "colour/conversion.h"
#include "colour/hue_circle.h"
#include "colour/printable.h"

bool valid_class_name(const std::string& name, std::string* error)
{
    if (name.empty()) {
        *error = "a class's name is empty";
        return false;
    }
    if (name.size() > 64) {
        *error = "the class name '" + printable(name.substr(0, 64)) + "...' is longer than 64 bytes";
        return false;
    }
    // Bytes are read unsigned, so bytes from 0x80 up (as in UTF-8 text) pass, while space and
    // every byte below it are refused.
    for (unsigned char ch : name)
        if (ch <= ' ' || ch == ',' || ch == 0x7f) {
            *error = "the class name '" + printable(name) + "' holds a space, comma or control character";
            return false;
        }
    return true;
}

bool parse_class_names(const std::string& text, std::vector<std::string>* names, std::string* error)
{
    names->clear();
    // Each piece between commas is one name; an empty text, a trailing comma or "a,,b" gives an
    // empty piece, which valid_class_name refuses.
    for (size_t at = 0;;) {
        size_t comma = text.find(',', at);
        std::string name = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!valid_class_name(name, error)) return false;
        for (const std::string& n : *names)
            if (n == name) {
                *error = "the class '" + printable(name) + "' is named twice";
                return false;
            }
        names->push_back(name);
        // Checked after the push, so the 255th name is the one refused.
        if (names->size() > size_t(kMaxClasses)) {
            *error = "more than 254 classes";
            return false;
        }
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

bool parse_classes(const std::string& text, ColourClasses* c, std::string* error)
{
    c->list.clear();
    bool units = false;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        number++;
        // Drops the '\r' of a CRLF line ending so it does not end up in a name or a range.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        size_t first = line.find_first_not_of(" \t");
        // Skipped lines are still counted in number, so every message names the line as it is in
        // the file.
        if (first == std::string::npos || line[first] == '#') continue;
        size_t gap = line.find_first_of(" \t", first);
        std::string word = line.substr(first, gap == std::string::npos ? std::string::npos : gap - first);
        size_t rest_at = gap == std::string::npos ? line.size() : line.find_first_not_of(" \t", gap);
        std::string rest = rest_at == std::string::npos ? "" : line.substr(rest_at);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
        if (!units) {
            if (word != "units") return fail("the file starts with 'units UNITS', not '" + printable(word) + "'");
            // fail puts the line number in front of parse_units' own reason.
            if (!parse_units(rest, &c->units, error)) return fail(*error);
            units = true;
            continue;
        }
        if (!valid_class_name(word, error)) return fail(*error);
        if (rest.empty()) return fail("give the class '" + printable(word) + "' a range: NAME RANGE");
        ColourClass k{word, {}};
        // The range is read in the units set on the first line, so that line has to come before
        // any class.
        if (!parse_range(rest, c->units, &k.range, error)) return fail(*error);
        for (const ColourClass& other : c->list)
            if (other.name == word) return fail("the class '" + printable(word) + "' is named twice");
        // Checked before the push, so at most 254 classes are kept, one for each label 1..254.
        if (c->list.size() == size_t(kMaxClasses)) return fail("more than 254 classes");
        c->list.push_back(k);
    }
    if (!units) {
        *error = "line 1: the file starts with 'units UNITS'";
        return false;
    }
    if (c->list.empty()) {
        *error = "line " + std::to_string(number + 1) + ": no class: give one 'NAME RANGE' a line";
        return false;
    }
    return true;
}

std::string classes_text(const ColourClasses& c)
{
    std::string out = std::string("units ") + units_name(c.units) + "\n";
    for (const ColourClass& k : c.list) out += k.name + " " + range_text(k.range) + "\n";
    return out;
}

uint32_t class_colour(const HsvRange& r)
{
    HsvRange d = range_in_degrees(r);
    // The middle of the band measured along its arc: a band from 340 to 20 degrees has an arc of
    // 40, so h is 360, which wraps to 0.
    double h = d.h1 + hue_arc(d.h1, d.h2, 360.0) / 2.0;
    if (h >= 360.0) h -= 360.0;
    double red, green, blue;
    // Saturation and value are in percent here, so their mean as a fraction is the sum over 200.
    hsv_to_rgb(h, (d.s1 + d.s2) / 200.0, (d.v1 + d.v2) / 200.0, &red, &green, &blue);
    // Each component is rounded to the nearest level 0..255 before it is packed.
    auto level = [](double x) { return uint32_t(std::lround(x * 255.0)); };
    return level(red) << 16 | level(green) << 8 | level(blue);
}

int class_of(const ColourClasses& c, uint32_t rgb)
{
    for (size_t i = 0; i < c.list.size(); i++)
        if (colour_in_range(c.list[i].range, rgb)) return int(i) + 1;
    return 0;
}
