// Opening a picture for the cloud: its colours, and where a range is set, the
// colours inside it and the share of its pixels there.
#pragma once

#include <string>

#include "colour/range.h"
#include "image/image_file.h"

// Reads the picture at 'path' ("-" is standard input) into the cloud the
// frame draws (scene/cloud.h) with its overlay lines; with 'range' (may be
// null) also the colours in it and the share of the picture's pixels there.
// 'row' (may be empty) sees every row as it is read; the colours in the
// range are known only once the whole picture is in. On failure returns
// false with one line "<file>: <reason>" and leaves no cloud.
// *info (may be null) gets the picture's size before the first row.
bool open_image(const std::string& path, const HsvRange* range, const ImageRow& row, ImageInfo* info,
                std::string* error);
