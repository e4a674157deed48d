// The outer surfaces of the solid: top face and six side walls (hexcone or
// prism), each sample in its own HSV colour.
#pragma once

void draw_outer_surfaces();
