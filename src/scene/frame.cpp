#include "scene/frame.h"

#include <GL/glut.h>

#include "view/state.h"
#include "raster/depth.h"
#include "scene/axes.h"
#include "scene/base.h"
#include "scene/classes_shown.h"
#include "scene/cloud.h"
#include "scene/kept.h"
#include "scene/leaves.h"
#include "scene/marks.h"
#include "scene/outline.h"
#include "scene/overlay.h"
#include "scene/range_shape.h"
#include "scene/readout.h"
#include "scene/surfaces.h"

int ngrid;
double gstep;
bool solid_kept = false;

// The solid's samples, depth-tested and sent; with solid_kept, laid again
// from the kept copy, or recorded (see kept_plan()).
static void draw_solid()
{
    Kept plan = solid_kept ? kept_plan() : Kept::none;
    if (plan == Kept::lay) {
        kept_lay();
        return;
    }
    if (plan == Kept::record) kept_begin();
    solid_parts(draw_outline, draw_outer_surfaces, draw_tree_leaves, draw_prism_base);
    if (plan == Kept::record) kept_end();
}

// Draws everything from the current view state, then ends the redisplay
// cycle: removing the idle callback is the very last act.
void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zclear();
    if (axis == 1) draw_axes_behind();
    if (grey_axis_drawn()) draw_grey_axis();
    draw_overlay();
    if (cloud_colours) draw_cloud_text();
    set_grid();
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    draw_solid();
    if (cloud_colours) draw_cloud();
    glEnd();
    if (axis == 1) draw_axes_front();
    if (range_shown) draw_range_shape();
    if (classes_on()) draw_class_shapes();
    if (nmarks > 0) draw_marks();
    if (readout_shown == 1) draw_readout();
    glFlush();
    glutIdleFunc(NULL);
}
