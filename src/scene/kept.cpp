#include "scene/kept.h"
