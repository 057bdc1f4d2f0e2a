// The float lanes of the DXT1 searches (bc1_lanes.h) stand for a decoder's
// integer steps: for every value a block can hold they must give the very
// whole numbers the decoder computes, or the searches would chase errors
// no reader shows.
#include <gtest/gtest.h>

#include "engine/blocks/bc1_lanes.h"

using namespace bc1lanes;

TEST(Bc1Lanes, WidenedFieldsAreTheDecodersWidening) {
    for (int q = 0; q < 64; ++q) {
        SCOPED_TRACE(q);
        const Floats4 wide = truncated((Floats4{} + static_cast<float>(q)) * kWiden);
        const int five = (q & 31) << 3 | (q & 31) >> 2, six = q << 2 | q >> 4;
        if (q < 32) {
            EXPECT_EQ(wide[0], static_cast<float>(five));
            EXPECT_EQ(wide[2], static_cast<float>(five));
        }
        EXPECT_EQ(wide[1], static_cast<float>(six));
    }
}

// Every blend of two widened end points, 2a + b or a + 2b, lies within
// 0 to 3 x 255.
TEST(Bc1Lanes, ThirdsTruncateToTheDecodersDivision) {
    for (int v = 0; v <= 3 * 255; ++v) {
        const Floats4 third = truncated((Floats4{} + static_cast<float>(v)) * kThird);
        ASSERT_EQ(third[0], static_cast<float>(v / 3)) << v;
    }
}

TEST(Bc1Lanes, FieldsOfEveryColourPackBack) {
    for (int packed = 0; packed < 1 << 16; ++packed) {
        const Floats4 fields = fieldsOf(packed);
        ASSERT_LE(fields[0], kTopField[0]);
        ASSERT_LE(fields[1], kTopField[1]);
        ASSERT_LE(fields[2], kTopField[2]);
        ASSERT_EQ(packedOf(fields), packed);
    }
}
