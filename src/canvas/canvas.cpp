#include "canvas/canvas.h"

#include "canvas/glyphs.h"

uint8_t canvas_rgba[canvas_h][canvas_w][4];

bool canvas_text_shown = true;

static uint8_t clear_rgba[4];  // alpha 0: background
static uint8_t colour_rgb[3] = {255, 255, 255};
static uint8_t text_rgb[3] = {255, 255, 255};
static int raster_x, raster_y;

void canvas_clear_colour(float r, float g, float b)
{
    clear_rgba[0] = canvas_level(r);
    clear_rgba[1] = canvas_level(g);
    clear_rgba[2] = canvas_level(b);
}

void canvas_clear()
{
    uint8_t* p = &canvas_rgba[0][0][0];
    for (int i = 0; i < canvas_w * canvas_h; i++, p += 4)
        for (int c = 0; c < 4; c++) p[c] = clear_rgba[c];
}

// Whatever alpha was sent, what is drawn is opaque.
void canvas_colour(float r, float g, float b)
{
    colour_rgb[0] = canvas_level(r);
    colour_rgb[1] = canvas_level(g);
    colour_rgb[2] = canvas_level(b);
}

static void light(int x, int y, const uint8_t* c)
{
    if (x < 0 || x >= canvas_w || y < 0 || y >= canvas_h) return;
    uint8_t* p = canvas_rgba[y][x];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    p[3] = 255;
}

void canvas_point(int x, int y)
{
    light(x, y, colour_rgb);
}

void canvas_raster_pos(int x, int y)
{
    raster_x = x;
    raster_y = y;
    for (int c = 0; c < 3; c++) text_rgb[c] = colour_rgb[c];
}

void canvas_char(unsigned char c)
{
    if (!canvas_text_shown) return;
    const Glyph& g = glyphs_9x15[c];
    for (int row = 0; row < g.h; row++)
        for (int col = 0; col < g.w; col++)
            if (g.rows[row] >> col & 1) light(raster_x + g.dx + col, raster_y + g.dy + row, text_rgb);
    raster_x += g.advance;
}
