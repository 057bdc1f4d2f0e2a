// The DDS writer uses the block codecs: allowed.
#pragma once
#include "engine/blocks/encode.h"
#include "../base/pixels.h"
