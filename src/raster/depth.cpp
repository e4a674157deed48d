/*
 * Holds the depth buffer and empties it, writing -1000 into each cell.
 */
#include "raster/depth.h"

float zbuf[800][600];

void zclear()
{
    float* cell = &zbuf[0][0];
    for (int n = 0; n < 800 * 600; n++) cell[n] = -1000.0f;
}
