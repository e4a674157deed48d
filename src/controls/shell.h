// Window set-up, the reshape callback and the redisplay-on-demand cycle:
// a change installs idle(), idle() posts one redisplay, and the frame removes
// idle() again, so nothing is drawn between changes.
#pragma once

#include <cstddef>

void init();
void resize(int width, int height);
void idle();
// Asks for one new frame: installs idle(), which posts it.
void ask_frame();

// Writes the start-up help text to standard error.
void print_help();
