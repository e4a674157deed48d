/*
 * Defines the view globals declared in state.h. view_start() stores the start-up radius and angles
 * with their sines and cosines as literals, and deg2rad() converts degrees using the truncated
 * 3.14159265 constant.
 */
#include "view/state.h"

int surface = 1;
int prism = 0;
int tree = 0;
int axis = 0;
int gammacorr = 0;
int outline = 0;
int outline_asked = 0;

int ith, iph;
double th, ph;
double st, ct;
double sp, cp;

double r0;
double scale = 300.0;
int ixc = 500;
int iyc = 440;

void view_start()
{
    r0 = 0.5;
    ith = 75;
    iph = 0;
    // deg2rad(75) and its cosine and sine, to the last bit.
    th = 1.3089969375000001;
    ph = 0.0;
    st = 0.9659258259019404;
    ct = 0.2588190465473015;
    sp = 0.0;
    cp = 1.0;
}

double deg2rad(int degrees)
{
    return (double)degrees * 3.14159265 / 180.0;
}
