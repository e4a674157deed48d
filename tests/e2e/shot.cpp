// viewer-shot VIEWER OUT.ppm [KEYS]
// Starts the real viewer in a private Xvfb, types the keys (as parse_keys
// reads them, e.g. "p a Up*15"), waits for the picture to settle and saves
// the window as a binary PPM. Used to make the pictures in docs/.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "driver.h"

#ifndef FRAME_COUNTER_LIB
#error "FRAME_COUNTER_LIB must name the preloaded frame counter"
#endif

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: viewer-shot VIEWER OUT.ppm [KEYS]\n");
        return 2;
    }
    std::string keys = argc == 4 ? argv[3] : "";
    std::vector<e2e::Key> parsed;
    if (!e2e::parse_keys(keys, &parsed)) {
        fprintf(stderr, "viewer-shot: cannot read keys \"%s\"\n", keys.c_str());
        return 2;
    }
    char tmpl[] = "/tmp/viewer-shot.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl, why;
    int rc = 1;
    {
        e2e::XServer x;
        e2e::Viewer v(x);
        e2e::Image img;
        if (!x.start(dir + "/xvfb.log", &why) || !v.start(argv[1], FRAME_COUNTER_LIB, dir, &why) ||
            !v.settle(1, &img, &why)) {
            fprintf(stderr, "viewer-shot: %s\n", why.c_str());
        } else {
            uint64_t before = v.frames();
            if (!parsed.empty()) v.press(parsed);
            if (!parsed.empty() && !v.settle(before + 1, &img, &why))
                fprintf(stderr, "viewer-shot: %s\n", why.c_str());
            else if (!e2e::write_ppm(argv[2], img))
                fprintf(stderr, "viewer-shot: cannot write %s\n", argv[2]);
            else
                rc = 0;
        }
    }
    for (const char* f : {"/xvfb.log", "/stdout.txt", "/stderr.txt", "/frames.bin"})
        unlink((dir + f).c_str());
    rmdir(dir.c_str());
    return rc;
}
