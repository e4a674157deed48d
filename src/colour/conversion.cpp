#include "colour/conversion.h"

#include <cmath>

void rgb_to_hsv(int r, int g, int b, double* h, double* s, double* v)
{
    int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    double d = max - min;
    *v = max / 255.0;
    *s = max == 0 ? 0.0 : d / max;
    double hh = 0.0;
    if (d > 0) {
        if (max == r)
            hh = 60.0 * ((g - b) / d);
        else if (max == g)
            hh = 60.0 * ((b - r) / d + 2.0);
        else
            hh = 60.0 * ((r - g) / d + 4.0);
        if (hh < 0.0) hh += 360.0;
    }
    *h = hh;
}

void hsv_to_rgb(double h, double s, double v, double* r, double* g, double* b)
{
    int k = (int)(h / 60.0);
    if (k > 5) k = 5;
    double f = h / 60.0 - k;
    double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    double c[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    *r = c[k][0];
    *g = c[k][1];
    *b = c[k][2];
}

namespace {

// The library divides in fixed point with 12 fraction bits: it multiplies by
// a reciprocal rounded to a whole number of 4096ths and rounds the product.
// These are those reciprocals: 255 / v for saturation, and steps / (6 d) for
// hue, d the difference of the largest and smallest level. Entry 0 is 0, so
// that a black has saturation 0 and a grey hue 0.
struct Reciprocals {
    int s[256], h180[256], h256[256];
    Reciprocals()
    {
        s[0] = h180[0] = h256[0] = 0;
        for (int i = 1; i < 256; i++) {
            s[i] = int(std::lround(255.0 * 4096.0 / i));
            h180[i] = int(std::lround(180.0 * 4096.0 / (6.0 * i)));
            h256[i] = int(std::lround(256.0 * 4096.0 / (6.0 * i)));
        }
    }
};

const Reciprocals& reciprocals()
{
    static const Reciprocals table;
    return table;
}

// x / 4096 rounded half up; a negative x rounds toward minus infinity first,
// as an arithmetic shift does.
inline int fixed(int x)
{
    return (x + 2048) >> 12;
}

}  // namespace

int saturation8(int hi, int lo)
{
    return fixed((hi - lo) * reciprocals().s[hi]);
}

void rgb_to_hsv8(int r, int g, int b, int hue_steps, int* h, int* s, int* v)
{
    const Reciprocals& t = reciprocals();
    int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
    int d = hi - lo;
    // In sixths of a turn times d: red's sector first, then green's, then blue's.
    int x = hi == r ? g - b : hi == g ? b - r + 2 * d : r - g + 4 * d;
    int hue = fixed(x * (hue_steps == 256 ? t.h256[d] : t.h180[d]));
    if (hue < 0) hue += hue_steps;
    *h = hue;
    *s = fixed(d * t.s[hi]);
    *v = hi;
}
