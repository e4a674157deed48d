// The read-out: what a pixel of the picture shows, as text.
#pragma once

#include "scene/probe.h"

// One line for the sample p, in the overlay font's Latin-1: hue, saturation,
// value, the levels and #rrggbb of its colour; with the gamma curve on, the
// colour drawn is given too. Returns the length.
int readout_text(const Probe& p, char* buf, int size);

// The desktop's read-out line, drawn at the bottom left while shown.
extern int readout_shown;
extern char readout_line[160];
void draw_readout();
