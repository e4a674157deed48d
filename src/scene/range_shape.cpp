#include "scene/range_shape.h"

bool range_shown = false;
HsvRange range_shape = {0.0, 360.0, 0.0, 100.0, 0.0, 100.0};

void draw_range_shape() {}
