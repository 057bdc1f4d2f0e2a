// A sub-folder with no place in the order.
#include "engine/base/pixels.h"
