// The outline view: the solid as its outline only, in its own colours.
#pragma once

void draw_outline();
