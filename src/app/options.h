// The viewer's own options, taken out of the argument vector before the
// toolkit reads its own:
//   --mark COLOUR, --mark=COLOUR   mark a colour (repeatable)
#pragma once

#include <string>

// Removes the viewer's options from argv (the rest stays for the toolkit).
// Returns false with a one-line message on a bad one.
bool take_options(int* argc, char** argv, std::string* error);
