// What DXT1's end point rounding (bc1_rounding.cpp) and Best's search
// (bc1_best.cpp) share to work in vector registers: four float lanes (GCC's
// vector extensions, which compile on any target) and the decoder's integer
// steps worked out in them. Every value a block's error needs is a whole
// number below 2^24, so float lanes hold it exactly and compare as the
// integers would.
#pragma once

#include <bit>
#include <cstdint>

namespace bc1lanes {

using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));

inline Floats4 truncated(Floats4 v) { return __builtin_convertvector(__builtin_convertvector(v, Ints4), Floats4); }

// Fields as a decoder widens them to 8 bits, top bits repeated below, for
// red, green and blue: 5 bits q -> 8q + q / 4 = floor(q x 132 / 16), 6 bits
// -> 4q + q / 16 = floor(q x 65 / 16).
inline constexpr Floats4 kWiden = {132.0f / 16, 65.0f / 16, 132.0f / 16, 0.0f};

// A hair above a third, so whole multiples of 3 stay whole when truncated:
// truncated(v x kThird) is v / 3 for every v up to 3 x 255.
inline constexpr float kThird = 0.33333334f;

// The red, green and blue fields of a 5-6-5 colour in lanes 0 to 2 (lane 3
// holds 0), and back.
inline Floats4 fieldsOf(int packed) {
    return __builtin_convertvector((Ints4{packed >> 11, packed >> 5 & 63, packed & 31, 0}), Floats4);
}

inline int packedOf(Floats4 fields) {
    const Ints4 f = __builtin_convertvector(fields, Ints4);
    return f[0] << 11 | f[1] << 5 | f[2];
}

// The highest field of each channel.
inline constexpr Floats4 kTopField = {31, 63, 31, 0};

// Per lane, `a` where `mask` is set, else `b`.
inline Floats4 picked(Ints4 mask, Floats4 a, Floats4 b) {
    return std::bit_cast<Floats4>((std::bit_cast<Ints4>(a) & mask) | (std::bit_cast<Ints4>(b) & ~mask));
}

}  // namespace bc1lanes
