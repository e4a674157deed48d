// A classes file (colour/classes.h) read from disk, as every program that
// takes one reads it.
#pragma once

#include <string>

#include "colour/classes.h"

// Reads and parses the file at 'path'. On failure returns false with one
// line, "<path>: <reason>": the system's reason where it cannot be read,
// "more than 1 MiB" past that size (no classes file is so long), or the
// fault and the line it is on ("<path>: line 3: ...").
bool read_classes_file(const std::string& path, ColourClasses* c, std::string* error);
