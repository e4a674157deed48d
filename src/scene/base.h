// The black bottom face of the solid prism.
#pragma once

void draw_prism_base();
