// The toolkit's redisplay calls without a window: the idle callback the
// program installs and whether it asked for a redisplay.
#pragma once

extern void (*canvas_idle)();
extern bool canvas_redisplay;
