// Writes the program's 8-bit hue, saturation and value of every 24-bit colour
// 0xRRGGBB in order, three bytes a colour, for hue steps 180 then 256, so
// that a test can hold them against OpenCV's own conversion.
// Usage: hsv8-table OUT
#include <cstdio>
#include <vector>

#include "colour/conversion.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: hsv8-table OUT\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    std::vector<unsigned char> row(3u << 24);
    bool ok = true;
    for (int steps : {180, 256}) {
        for (unsigned c = 0; c < (1u << 24); c++) {
            int h, s, v;
            rgb_to_hsv8(int(c >> 16), int(c >> 8 & 255), int(c & 255), steps, &h, &s, &v);
            row[3 * c] = (unsigned char)h, row[3 * c + 1] = (unsigned char)s, row[3 * c + 2] = (unsigned char)v;
        }
        ok = ok && fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    if (fclose(f) != 0 || !ok) {
        fprintf(stderr, "hsv8-table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
