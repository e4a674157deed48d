/* Preloaded into the viewer by the end-to-end tests: counts the frames the
 * program finishes, seen from outside it. Every frame ends with exactly one
 * glFlush, so this counts glFlush calls and forwards each to the real one.
 *
 * The count lives in the first 8 bytes of the file named by
 * HSV_FRAME_COUNTER, mapped shared, so the test reads it while the viewer
 * runs (and after it has exited). Without the variable nothing is counted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* counter;

static void map_counter(void)
{
    const char* path = getenv("HSV_FRAME_COUNTER");
    if (!path) return;
    int fd = open(path, O_RDWR);
    if (fd < 0) return;
    void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED) counter = (volatile uint64_t*)p;
}

void glFlush(void)
{
    static void (*real)(void);
    static int mapped;
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "glFlush");
    if (!mapped) {
        mapped = 1;
        map_counter();
    }
    real();
    /* Counted after the real flush: once the count moves, the frame has been
     * handed to the X server. */
    if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST);
}
