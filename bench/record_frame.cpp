// record-frame "surface=1 prism=0 tree=0 axis=0 gammacorr=0 ith=75 iph=0" out.frame
//
// Draws one frame of the given view on the recording canvas, exactly as the
// viewer draws it after the same keys, and writes its graphics calls (every
// call of the display callback, from the clear to the removal of the idle
// callback) as a frame file for the floor program. Prints a one-line summary.
#include <cmath>
#include <cstdio>
#include <string>

#include <GL/glut.h>

#include "recording/canvas.h"
#include "recording/view.h"
#include "real_frame/frame_file.h"

namespace {

using canvas::Op;

// A recorded double that must have been a float argument.
bool as_float(double d, float* out)
{
    *out = (float)d;
    return (double)*out == d || (std::isnan(d) && std::isnan(*out));
}

bool as_int(double d, int32_t* out)
{
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
    *out = (int32_t)d;
    return (double)*out == d;
}

bool convert(const std::vector<canvas::Call>& calls, frame_file::Frame* fr, std::string* why)
{
    for (const canvas::Call& c : calls) {
        frame_file::Op op;
        int nf = 0, ni = 0;
        switch (c.op) {
        case Op::Clear: op = frame_file::Clear, ni = 1; break;
        case Op::PointSize: op = frame_file::PointSize, nf = 1; break;
        case Op::Begin: op = frame_file::Begin, ni = 1; break;
        case Op::End: op = frame_file::End; break;
        case Op::Color: op = frame_file::Color, nf = 4; break;
        case Op::Vertex: op = frame_file::Vertex, ni = 2; break;
        case Op::RasterPos: op = frame_file::RasterPos, ni = 2; break;
        case Op::Flush: op = frame_file::Flush; break;
        case Op::BitmapCharacter:
            // a[0] is 1 when the font was the 9 x 15 one, the only one replayed.
            if (c.a[0] != 1) {
                *why = "text in a font other than 9 x 15";
                return false;
            }
            op = frame_file::Bitmap;
            if (!as_int(c.a[1], &fr->i.emplace_back())) {
                *why = "bad character " + canvas::describe(c);
                return false;
            }
            fr->ops.push_back(op);
            continue;
        case Op::IdleFunc:
            if (c.a[0] != 0) {
                *why = "the frame installs an idle callback";
                return false;
            }
            op = frame_file::IdleOff;
            break;
        default:
            *why = std::string("unexpected call in a frame: ") + canvas::name(c.op);
            return false;
        }
        fr->ops.push_back(op);
        for (int k = 0; k < nf; k++)
            if (!as_float(c.a[k], &fr->f.emplace_back())) {
                *why = "not a float argument: " + canvas::describe(c);
                return false;
            }
        for (int k = 0; k < ni; k++)
            if (!as_int(c.a[k], &fr->i.emplace_back())) {
                *why = "not an int argument: " + canvas::describe(c);
                return false;
            }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    canvas::View v;
    if (argc != 3 || !canvas::parse_view(argv[1], &v)) {
        fprintf(stderr,
                "usage: record-frame \"surface=1 prism=0 tree=0 axis=0 gammacorr=0 ith=75 iph=0\" "
                "out.frame\n");
        return 2;
    }
    canvas::reset();
    canvas::render(v);
    if (canvas::st.errors != 0) {
        fprintf(stderr, "record-frame: the canvas saw %d misuses of the graphics library\n",
                canvas::st.errors);
        return 1;
    }
    const auto& calls = canvas::st.calls;
    if (calls.empty() || calls.front().op != Op::Clear || calls.back().op != Op::IdleFunc) {
        fprintf(stderr, "record-frame: the recording is not one whole frame\n");
        return 1;
    }
    frame_file::Frame fr;
    std::string why;
    if (!convert(calls, &fr, &why) || !frame_file::write(argv[2], fr, &why)) {
        fprintf(stderr, "record-frame: %s\n", why.c_str());
        return 1;
    }
    printf("%s: %zu calls, %llu points, %llu colours, %llu batches\n", argv[2], fr.ops.size(),
           (unsigned long long)fr.count(frame_file::Vertex),
           (unsigned long long)fr.count(frame_file::Color),
           (unsigned long long)fr.count(frame_file::Begin));
    return 0;
}
