// Every glyph of the 9 x 15 font, 0x20 to 0xFF, sixteen to a line, drawn
// with the graphics calls the viewer uses. Linked against the real libraries
// (glyph_sheet_window.cpp) or the software canvas (glyph_sheet_canvas.cpp),
// the two pictures must be the same.
#pragma once

void draw_glyph_sheet();
