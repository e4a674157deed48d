/* What the preloaded frame probe shares with the benchmark (see frame_probe.c). */
#ifndef HSV_PROBE_SHARED_H
#define HSV_PROBE_SHARED_H

#include <stdint.h>

struct frame_probe {
    uint64_t frames;  /* finished frames */
    uint64_t hash;    /* call probe: hash of the last frame's calls */
    uint64_t calls;   /* call probe: calls of the last frame */
    uint64_t points;  /* call probe: glVertex2i calls of the last frame */
};

#endif
