// Marks: where colours the user names lie in the solid, each drawn over the
// frame at its place with its label beside it.
#pragma once

#include <string>

#include "colour/colour_text.h"

constexpr int marks_max = 32;

struct Mark {
    Colour colour;
    char label[colour_text_max + 1];  // the text as written, spaces trimmed
};
// Nearer than this in front of a place, the solid hides it; within it the
// place is on the surface shown (a few pixels of depth). The range's shape
// tells its hidden parts by the same rule.
constexpr double hidden_by = 0.01;

extern Mark marks[marks_max];
extern int nmarks;

// Adds the colour 'text' names. Returns false with a one-line message when
// the text is no colour or the list is full.
bool add_mark(const std::string& text, std::string* error);
void remove_mark(int i);

// Draws every mark: a ring of white inside black, solid and filled with the
// colour where the place is in front of what the solid shows there, dotted
// and hollow where the solid hides it; then the labels, as text. Draws
// nothing when there are no marks.
void draw_marks();
