// BC7 compression of 4 x 4 blocks at the best quality within reach: every
// mode that suits the block (modes 0 to 6 for opaque blocks, which keep
// alpha 255 exactly; modes 4 to 7 for blocks with alpha), the best-scored
// two- and three-subset partitions, every rotation and index selector of
// modes 4 and 5, and for the closest few the end points refined by least
// squares and stepped to their stored neighbours. Several times the work
// of encodeBc7Block, and never a larger error than its block. Constant
// tables, nothing allocated: both cores may call it at once, and the same
// pixels give the same bytes.
#pragma once

#include <cstdint>

#include "engine/blocks/bc7_encode.h"

// `rgba`: 16 pixels row by row, red, green, blue, alpha.
void encodeBc7BlockBest(const std::uint8_t rgba[64], std::uint8_t out[kBc7BlockBytes]);
