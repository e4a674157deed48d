// Colour classes on the command line: ranges learnt for several classes at
// once, from labelled pictures (--train --classes) or picks (--fit --class),
// and a classes file applied to a picture (--classes-file), with its label
// map.
#pragma once

#include "range/options.h"
#include "range/train.h"

// Each returns what hsv-range prints, as train_range() does; the classes
// file (--save-classes) and the label map (--labels-out) are written only
// when everything else has gone well.
Training train_classes(const RangeOptions& o);
Training fit_classes(const RangeOptions& o);
Training apply_classes(const RangeOptions& o);
