#include "scene/classes_shown.h"

#include "colour/range.h"
#include "raster/colour.h"
#include "scene/range_shape.h"

const ColourClasses* classes_shown = nullptr;
int class_selected = 0;
long classes_serial = 0;

// What is worked out once a change, at the first use after it: each class's
// colour. (A colour's class is asked once a change for each cloud colour,
// which keeps the answers: a memo of all 2^24 would cost more to clear.)
static bool stale = true;
static uint32_t colour_of[kMaxClasses + 1];  // [label]

bool classes_on()
{
    return classes_shown && !classes_shown->list.empty();
}

void classes_changed()
{
    stale = true;
    classes_serial++;
}

// Only with classes shown.
static void work_out()
{
    if (!stale) return;
    const std::vector<ColourClass>& list = classes_shown->list;
    for (size_t i = 0; i < list.size(); i++) colour_of[i + 1] = class_colour(list[i].range);
    stale = false;
}

int class_label(uint32_t rgb)
{
    if (!classes_on()) return 0;
    return class_of(*classes_shown, rgb);
}

uint32_t class_label_colour(int label)
{
    if (!classes_on() || label < 1 || size_t(label) > classes_shown->list.size()) return 0;
    work_out();
    return colour_of[label];
}

uint32_t class_point_colour(uint32_t rgb)
{
    int label = class_label(rgb);
    if (label) return colour_of[label];
    return uint32_t(cloud_dim(rgb >> 16 & 255)) << 16 | uint32_t(cloud_dim(rgb >> 8 & 255)) << 8 |
           uint32_t(cloud_dim(rgb & 255));
}

// Each outline a line with a dark edge, as the range's shape, its core in
// the class's colour on the curve in use (as the cloud's points of that
// colour). They share the range's shape's pixels: drawn after it, they
// keep off the pixels it took, so the range being set stays whole where a
// class's edge runs along it; of two classes' outlines the first keeps
// theirs, as a colour in both belongs to the first.
void draw_class_shapes()
{
    if (!classes_on()) return;
    work_out();
    if (!range_shown) shapes_begin();
    const std::vector<ColourClass>& list = classes_shown->list;
    for (size_t i = 0; i < list.size(); i++) {
        int label = int(i) + 1;
        if (range_shown && label == class_selected) continue;
        shape_trace(range_in_degrees(list[i].range));
        uint32_t c = colour_of[label];
        shape_send(level((c >> 16) / 255.0), level((c >> 8 & 255) / 255.0), level((c & 255) / 255.0));
    }
}

uint32_t cloud_class_code(uint32_t rgb)
{
    int label = class_label(rgb);
    return label ? class_label_colour(label) : rgb | kClassDimmed;
}
