#include "scene/outline.h"

void draw_outline() {}
