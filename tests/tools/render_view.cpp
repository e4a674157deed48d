// render-view "surface=0 ith=90 ..." out.ppm
// Draws one frame of the given view on the recording canvas and writes the
// picture (overlay text not drawn) as a binary PPM.
#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/view.h"

int main(int argc, char** argv)
{
    canvas::View v;
    if (argc != 3 || !canvas::parse_view(argv[1], &v)) {
        fprintf(stderr, "usage: render-view \"surface=1 prism=0 tree=0 axis=0 gammacorr=0 ith=75 iph=0\" out.ppm\n");
        return 2;
    }
    canvas::reset();
    canvas::st.record = false;
    canvas::render(v);
    canvas::save_ppm(argv[2]);
    return 0;
}
