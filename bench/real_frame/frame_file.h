// One frame's graphics calls, as recorded from the viewer on the recording
// canvas and replayed by the floor program: a compact, in-memory form and a
// binary file that holds it.
//
// The calls are kept as three streams: one byte per call for the operation,
// and the arguments in two pools (floats for colours and point sizes, ints for
// everything else), consumed in call order. A replay walks the operation bytes
// and takes its arguments from the pools, so a frame of ~3 million calls is
// ~40 MB instead of the ~170 MB of the canvas's general call list.
//
// File: "HSVFRAME", u32 version, u64 op count, u64 float count, u64 int count,
// then the three arrays, all in the machine's own byte order (the file is made
// and read on the same machine).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace frame_file {

enum Op : uint8_t {
    Clear,      // i: mask
    PointSize,  // f: size
    Begin,      // i: mode
    End,
    Color,      // f: r, g, b, a
    Vertex,     // i: x, y
    RasterPos,  // i: x, y
    Bitmap,     // i: character (9 x 15 font)
    Flush,
    IdleOff,    // glutIdleFunc(NULL)
    OpCount
};

inline int float_args(uint8_t op) { return op == Color ? 4 : op == PointSize ? 1 : 0; }
inline int int_args(uint8_t op)
{
    switch (op) {
    case Clear: case Begin: case Bitmap: return 1;
    case Vertex: case RasterPos: return 2;
    default: return 0;
    }
}

struct Frame {
    std::vector<uint8_t> ops;
    std::vector<float> f;
    std::vector<int32_t> i;

    uint64_t count(Op op) const
    {
        uint64_t n = 0;
        for (uint8_t o : ops) n += o == op;
        return n;
    }
};

constexpr char kMagic[8] = {'H', 'S', 'V', 'F', 'R', 'A', 'M', 'E'};
constexpr uint32_t kVersion = 1;

inline bool write(const std::string& path, const Frame& fr, std::string* why)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        *why = "cannot create " + path;
        return false;
    }
    uint64_t n[3] = {fr.ops.size(), fr.f.size(), fr.i.size()};
    bool ok = fwrite(kMagic, 1, 8, out) == 8 && fwrite(&kVersion, 4, 1, out) == 1 &&
              fwrite(n, 8, 3, out) == 3 &&
              fwrite(fr.ops.data(), 1, n[0], out) == n[0] &&
              fwrite(fr.f.data(), sizeof(float), n[1], out) == n[1] &&
              fwrite(fr.i.data(), sizeof(int32_t), n[2], out) == n[2];
    ok = fclose(out) == 0 && ok;
    if (!ok) *why = "cannot write " + path;
    return ok;
}

// Reads a frame and checks that its streams agree: every operation known and
// exactly as many arguments in the pools as the operations consume.
inline bool read(const std::string& path, Frame* fr, std::string* why)
{
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) {
        *why = "cannot open " + path;
        return false;
    }
    char magic[8];
    uint32_t version = 0;
    uint64_t n[3];
    bool ok = fread(magic, 1, 8, in) == 8 && memcmp(magic, kMagic, 8) == 0 &&
              fread(&version, 4, 1, in) == 1 && version == kVersion && fread(n, 8, 3, in) == 3 &&
              n[0] < (1ull << 32) && n[1] < (1ull << 32) && n[2] < (1ull << 32);
    if (ok) {
        fr->ops.resize(n[0]);
        fr->f.resize(n[1]);
        fr->i.resize(n[2]);
        ok = fread(fr->ops.data(), 1, n[0], in) == n[0] &&
             fread(fr->f.data(), sizeof(float), n[1], in) == n[1] &&
             fread(fr->i.data(), sizeof(int32_t), n[2], in) == n[2] && fgetc(in) == EOF;
    }
    fclose(in);
    if (!ok) {
        *why = path + " is not a frame file of this version";
        return false;
    }
    uint64_t nf = 0, ni = 0;
    for (uint8_t o : fr->ops) {
        if (o >= OpCount) {
            *why = path + ": unknown operation";
            return false;
        }
        nf += float_args(o);
        ni += int_args(o);
    }
    if (nf != n[1] || ni != n[2]) {
        *why = path + ": argument pools do not match the operations";
        return false;
    }
    return true;
}

}  // namespace frame_file
