// Reaching a view the way a user does: by pressing the viewer's keys.
#pragma once

// The mode flags (0 or 1) and the angles in degrees, as the view state
// holds them; the defaults are the start-up view.
struct View {
    int surface = 1, prism = 0, tree = 0, axis = 0, gammacorr = 0;
    int outline = 0;  // pressed as E, so only where E is bound (outline_bound())
    int ith = 75, iph = 0;
};

// From the current view state, presses W or S (then E for the outline), P,
// T, A, 1 or 0 as needed, then the arrow keys: up or down to the tilt, left
// or right the shorter way round to the turn. An angle the keys cannot reach (a tilt outside 0..180,
// a turn outside 0..359) ends at the nearest end stop or after a full turn.
void goto_view(const View& v);
