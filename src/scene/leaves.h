// The tree view: six flat constant-hue leaves meeting at the value axis.
#pragma once

void draw_tree_leaves();
