// Colour classes in the solid: each class's range outlined in the class's
// colour, as the range's shape is drawn, and the cloud's colours each in the
// colour of the first class whose range holds it.
#pragma once

#include <cstdint>

#include "colour/classes.h"

// The classes shown (null or empty: none). Every front end that takes
// classes points it at them and calls classes_changed() whenever they change.
extern const ColourClasses* classes_shown;
// Which class the range's own shape (range_shape.h) already draws, 1-based,
// so that its outline is not drawn twice (0: none).
extern int class_selected;

// After classes_shown or a class's range changes: the cloud's class colours
// are worked out again at the next frame.
void classes_changed();

// The outlines, over the frame after the range's shape; nothing without
// classes.
void draw_class_shapes();

// The colour a cloud point of colour rgb is drawn in with classes shown:
// its class's colour, or, in no class, dimmed as colours outside a range
// are (cloud_dim()).
uint32_t class_point_colour(uint32_t rgb);

// Whether any class is shown (classes_shown set and not empty).
bool classes_on();
// The changes so far (classes_changed() counts them), so that what is worked
// out from the classes knows when to work it out again.
extern long classes_serial;
// The class of colour 0xRRGGBB among the classes shown, 1-based, 0 for none
// (class_of()): each colour tested once after a change, then remembered.
int class_label(uint32_t rgb);
// The colour of class 'label' (1-based) as class_colour() gives it (0 for
// no such class).
uint32_t class_label_colour(int label);

// With classes shown, the colour a cloud point of colour rgb is sent in:
// its class's colour, or, in no class, its own with kClassDimmed set.
// Either goes through the levels of the curve in use, and with
// kClassDimmed is dimmed after them, as a colour outside a range is.
constexpr uint32_t kClassDimmed = 1u << 24;
uint32_t cloud_class_code(uint32_t rgb);
