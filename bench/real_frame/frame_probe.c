/* Preloaded into a program under measurement (the viewer or the floor), so
 * that the benchmark sees from outside when a frame is finished.
 *
 * Built twice:
 *  - frame-flush-probe: wraps glFlush only and counts finished frames (every
 *    frame ends with exactly one glFlush). One extra call per frame, nothing
 *    per point: this is the one used while timing.
 *  - frame-call-probe (CALL_HASH): also wraps every graphics call of a frame
 *    and keeps a running hash of the call stream (operation and argument
 *    bits, in order) from glClear to glutIdleFunc(NULL). Used only to check,
 *    untimed, that the viewer and the floor send the very same calls.
 *
 * The results live in a small file named by HSV_FRAME_PROBE, mapped shared,
 * so the benchmark reads them while the program runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <GL/glut.h>

#include "probe_shared.h"

static volatile struct frame_probe* shared;

static void map_shared(void)
{
    static int tried;
    if (tried) return;
    tried = 1;
    const char* path = getenv("HSV_FRAME_PROBE");
    if (!path) return;
    int fd = open(path, O_RDWR);
    if (fd < 0) return;
    void* p = mmap(NULL, sizeof(struct frame_probe), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED) shared = (volatile struct frame_probe*)p;
}

/* The next definition of the wrapped function (the library's own). */
#define REAL(name) \
    static __typeof__(name)* real; \
    if (!real) real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

#ifdef CALL_HASH

static uint64_t hash = 14695981039346656037ull;  /* FNV-1a, 64 bits */
static uint64_t calls, points;

static void mix(const void* p, size_t n)
{
    const unsigned char* b = (const unsigned char*)p;
    for (size_t k = 0; k < n; k++) {
        hash ^= b[k];
        hash *= 1099511628211ull;
    }
}

static void op(int code, const void* args, size_t n)
{
    unsigned char c = (unsigned char)code;
    mix(&c, 1);
    if (n) mix(args, n);
    calls++;
}

void glClear(GLbitfield mask)
{
    REAL(glClear);
    hash = 14695981039346656037ull;
    calls = points = 0;
    op(1, &mask, sizeof mask);
    real(mask);
}

void glPointSize(GLfloat size)
{
    REAL(glPointSize);
    op(2, &size, sizeof size);
    real(size);
}

void glBegin(GLenum mode)
{
    REAL(glBegin);
    op(3, &mode, sizeof mode);
    real(mode);
}

void glEnd(void)
{
    REAL(glEnd);
    op(4, 0, 0);
    real();
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    REAL(glColor4f);
    GLfloat v[4] = {r, g, b, a};
    op(5, v, sizeof v);
    real(r, g, b, a);
}

void glVertex2i(GLint x, GLint y)
{
    REAL(glVertex2i);
    GLint v[2] = {x, y};
    op(6, v, sizeof v);
    points++;
    real(x, y);
}

void glRasterPos2i(GLint x, GLint y)
{
    REAL(glRasterPos2i);
    GLint v[2] = {x, y};
    op(7, v, sizeof v);
    real(x, y);
}

void glutBitmapCharacter(void* font, int c)
{
    REAL(glutBitmapCharacter);
    op(8, &c, sizeof c);
    real(font, c);
}

void glFlush(void)
{
    REAL(glFlush);
    op(9, 0, 0);
    real();
}

void glutIdleFunc(void (*f)(void))
{
    REAL(glutIdleFunc);
    real(f);
    if (f) return;
    /* glutIdleFunc(NULL) ends a frame. */
    op(10, 0, 0);
    map_shared();
    if (shared) {
        shared->hash = hash;
        shared->calls = calls;
        shared->points = points;
        __atomic_add_fetch(&shared->frames, 1, __ATOMIC_SEQ_CST);
    }
}

#else

void glFlush(void)
{
    REAL(glFlush);
    real();
    map_shared();
    /* Counted after the real flush: the frame has been handed on. */
    if (shared) __atomic_add_fetch(&shared->frames, 1, __ATOMIC_SEQ_CST);
}

#endif
