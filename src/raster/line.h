// Straight lines between two pixels as one-pixel points in the current
// colour, clipped point by point to the 800 x 600 raster; no depth test.
#pragma once

void gline(int x0, int y0, int x1, int y1);
