#include "canvas/canvas.h"

#include <cstring>

#include "canvas/glyphs.h"

uint8_t canvas_rgba[canvas_h][canvas_w][4];

bool canvas_text_shown = true;
bool canvas_clear_opaque = false;

// A pixel's four bytes as one word, in the machine's byte order, so that a
// point is a single 32-bit store of a word formed once per colour.
static uint32_t pixel_word(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t w;
    memcpy(&w, bytes, 4);
    return w;
}

static uint32_t clear_word;  // alpha 0 (background) unless canvas_clear_opaque
static uint32_t colour_word = pixel_word(255, 255, 255, 255);
static uint32_t text_word = colour_word;
static int raster_x, raster_y;

void canvas_clear_colour(float r, float g, float b)
{
    clear_word = pixel_word(canvas_level(r), canvas_level(g), canvas_level(b), canvas_clear_opaque ? 255 : 0);
}

void canvas_clear()
{
    uint8_t* p = &canvas_rgba[0][0][0];
    for (int i = 0; i < canvas_w * canvas_h; i++) memcpy(p + 4 * i, &clear_word, 4);
}

// Whatever alpha was sent, what is drawn is opaque.
void canvas_colour(float r, float g, float b)
{
    colour_word = pixel_word(canvas_level(r), canvas_level(g), canvas_level(b), 255);
}

static void light(int x, int y, uint32_t w)
{
    if ((unsigned)x >= (unsigned)canvas_w || (unsigned)y >= (unsigned)canvas_h) return;
    memcpy(canvas_rgba[y][x], &w, 4);
}

void canvas_point(int x, int y)
{
    light(x, y, colour_word);
}

void canvas_raster_pos(int x, int y)
{
    raster_x = x;
    raster_y = y;
    text_word = colour_word;
}

void canvas_char(unsigned char c)
{
    if (!canvas_text_shown) return;
    const Glyph& g = glyphs_9x15[c];
    for (int row = 0; row < g.h; row++)
        for (int col = 0; col < g.w; col++)
            if (g.rows[row] >> col & 1) light(raster_x + g.dx + col, raster_y + g.dy + row, text_word);
    raster_x += g.advance;
}
