/*
 * Works out how large an image gets under the enlarging rotation and checks that size against the
 * image limit.
 */
#include "engine/base/image_limits.h"

#include <cmath>
#include <numbers>

ImageExtent enlargedRotationExtent(int width, int height, int angle) {
    // Brings any angle, negative ones too, into 0 to 359; -90 becomes 270, a swapped quarter turn.
    int quarter = ((angle % 360) + 360) % 360;
    if (quarter % 90 == 0) {
        bool swapped = quarter == 90 || quarter == 270;
        return swapped ? ImageExtent{height, width} : ImageExtent{width, height};
    }
    double radians = angle * std::numbers::pi / 180.0;
    double c = std::fabs(std::cos(radians));
    double s = std::fabs(std::sin(radians));
    // For example, 100 x 50 at 45 degrees gives about 106.07 each way, rounded up to 107, plus
    // one, so 108 x 108.
    auto side = [](double extent) { return static_cast<std::int64_t>(std::ceil(extent)) + 1; };
    return {side(width * c + height * s), side(width * s + height * c)};
}

bool rotationFitsImageLimit(int width, int height, int angle) {
    const ImageExtent rotated = enlargedRotationExtent(width, height, angle);
    return fitsImageLimit(rotated.width, rotated.height);
}
