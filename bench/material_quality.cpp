// Measures what the texture kinds are for, on files made by any writer:
//   material_quality normalmap <height.png> <out.png> [strength]
//       a normal map from a picture's grey values as heights (Sobel slopes)
//   material_quality grey <picture.png> <out.png>
//       the picture's grey value (as tovrel's single-channel maps take it)
//       in every channel, alpha included, for writers that read one channel
//   material_quality angle <normal.png> <label>=<file.dds> ...
//       mean angle in degrees between each file's vectors and the picture's
//       at levels 0, 2 and 4; the reference levels average the picture's unit
//       vectors over each pixel's footprint and renormalise them (z is
//       rebuilt from x and y for ATI2 files)
//   material_quality single <picture.png> <label>=<file.dds> ...
//       PSNR of the files' red channel (a BC4 file's one channel) against the
//       picture's grey value at level 0 and against the grey chain at 1 and 2
//   material_quality stripes <file.dds>
//       mean red value of level 1
//   material_quality coverage <cutoff> <label>=<file.dds> ...
//       share of pixels with alpha at or above the cut-off, levels 0 to 5
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dds_reader.h"
#include "engine/mips/texture_pixels.h"
#include "reference_image.h"

namespace {

// A grid of unit vectors, three doubles per pixel in row order, used as the reference chain for
// the angle command.
struct Vectors {
    std::uint32_t width = 0, height = 0;
    std::vector<double> xyz;  // three per pixel
};

// Next mip side: the side halved, rounding down, but never below 1, so a 1-pixel side stays 1.
std::uint32_t half(std::uint32_t side) { return std::max<std::uint32_t>(side / 2, 1); }

// Gives the source pixels that output pixel i covers, as (first, count), for a level target wide
// made from one source wide. Pairs are the default, but the last output pixel runs to the source's
// end so that an odd column is not lost. Example, source 5 to target 2: i 0 gives (0, 2) and i 1
// gives (2, 3); source 1 to target 1 gives (0, 1).
std::pair<std::uint32_t, std::uint32_t> span(std::uint32_t i, std::uint32_t target, std::uint32_t source) {
    const std::uint32_t first = std::min(2 * i, source - 1);
    const std::uint32_t end = i + 1 == target ? source : first + 2;
    return {first, end - first};
}

// Scales v to length 1 in place; a near-zero vector becomes (0, 0, 1), the flat normal, so sums
// that cancel out and black pixels still give a defined direction.
void normalise(double* v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length < 1e-9) {
        v[0] = v[1] = 0;
        v[2] = 1;
        return;
    }
    for (int c = 0; c < 3; ++c) v[c] /= length;
}

Vectors vectorsOf(const ReferenceImage& picture) {
    Vectors v{picture.width, picture.height, {}};
    v.xyz.resize(std::size_t{v.width} * v.height * 3);
    for (std::size_t i = 0; i < std::size_t{v.width} * v.height; ++i) {
        // Maps each byte 0..255 onto -1..1 with 127.5 as zero, so 255 gives 1 and 128 about 0.004;
        // alpha is ignored.
        for (int c = 0; c < 3; ++c) v.xyz[i * 3 + c] = picture.rgba[i * 4 + c] / 127.5 - 1.0;
        normalise(&v.xyz[i * 3]);
    }
    return v;
}

Vectors vectorsBelow(const Vectors& above) {
    Vectors v{half(above.width), half(above.height), {}};
    v.xyz.assign(std::size_t{v.width} * v.height * 3, 0.0);
    for (std::uint32_t y = 0; y < v.height; ++y)
        for (std::uint32_t x = 0; x < v.width; ++x) {
            // Sums the footprint's unit vectors and renormalises, rather than averaging bytes, so
            // every reference level follows the direction of the mean vector.
            const auto [x0, xn] = span(x, v.width, above.width);
            const auto [y0, yn] = span(y, v.height, above.height);
            double* out = &v.xyz[(std::size_t{y} * v.width + x) * 3];
            for (std::uint32_t sy = y0; sy < y0 + yn; ++sy)
                for (std::uint32_t sx = x0; sx < x0 + xn; ++sx)
                    for (int c = 0; c < 3; ++c) out[c] += above.xyz[(std::size_t{sy} * above.width + sx) * 3 + c];
            normalise(out);
        }
    return v;
}

// Pixel i of the level is compared with reference vector i, so the level must have the reference's
// size; the caller checks the width before calling.
double meanAngle(const Vectors& reference, const DdsLevel& level, bool rebuildZ) {
    double sum = 0;
    const std::size_t count = std::size_t{level.width} * level.height;
    for (std::size_t i = 0; i < count; ++i) {
        double v[3];
        for (int c = 0; c < 3; ++c) v[c] = level.rgba[i * 4 + c] / 127.5 - 1.0;
        // For two-channel files the stored blue is not used: z is rebuilt as the positive root,
        // and it is clamped to 0 when x and y alone are longer than 1.
        if (rebuildZ) v[2] = std::sqrt(std::max(0.0, 1.0 - v[0] * v[0] - v[1] * v[1]));
        normalise(v);
        double dot = 0;
        for (int c = 0; c < 3; ++c) dot += v[c] * reference.xyz[i * 3 + c];
        // The clamp keeps rounding beyond plus or minus 1 from making acos return NaN.
        sum += std::acos(std::clamp(dot, -1.0, 1.0));
    }
    return sum / static_cast<double>(count) * 180.0 / M_PI;
}

struct Labelled {
    std::string label, path;
};

// Splits at the first '=' only, so "a=b=c" gives label "a" and path "b=c"; without an '=' the
// argument is both label and path.
Labelled labelled(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) return {argument, argument};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

int normalMap(int argc, char** argv) {
    // Too few arguments give status 2, the same as main's usage status; an unreadable picture
    // gives 1.
    if (argc < 4) return 2;
    const ReferenceImage height = referenceOf(argv[2]);
    if (height.rgba.empty()) return 1;
    // atof gives 0 for text that is no number, and a strength of 0 makes every normal flat.
    const double strength = argc > 4 ? std::atof(argv[4]) : 2.0;
    // Grey height at (x, y), scaled to 0..1, with coordinates clamped so that edge pixels repeat
    // past the border.
    const auto grey = [&](long x, long y) {
        x = std::clamp<long>(x, 0, static_cast<long>(height.width) - 1);
        y = std::clamp<long>(y, 0, static_cast<long>(height.height) - 1);
        const std::uint8_t* p = &height.rgba[(static_cast<std::size_t>(y) * height.width + static_cast<std::size_t>(x)) * 4];
        return greyOf(p[0], p[1], p[2]) / 255.0;
    };
    FIBITMAP* out = FreeImage_Allocate(static_cast<int>(height.width), static_cast<int>(height.height), 24);
    for (long y = 0; y < static_cast<long>(height.height); ++y) {
        // FreeImage keeps scanlines bottom-up, so picture row y is scanline height - 1 - y.
        BYTE* row = FreeImage_GetScanLine(out, static_cast<int>(height.height - 1 - static_cast<std::uint32_t>(y)));
        for (long x = 0; x < static_cast<long>(height.width); ++x) {
            // Sobel slopes: dx is the right column minus the left, dy the row below minus the row
            // above, each with its middle row or column weighted 2.
            const double dx = (grey(x + 1, y - 1) + 2 * grey(x + 1, y) + grey(x + 1, y + 1)) -
                              (grey(x - 1, y - 1) + 2 * grey(x - 1, y) + grey(x - 1, y + 1));
            const double dy = (grey(x - 1, y + 1) + 2 * grey(x, y + 1) + grey(x + 1, y + 1)) -
                              (grey(x - 1, y - 1) + 2 * grey(x, y - 1) + grey(x + 1, y - 1));
            // The slopes are negated and scaled, z is 1, and the vector is normalised, so steeper
            // height changes tilt it further from straight up.
            double v[3] = {-dx * strength, -dy * strength, 1.0};
            normalise(v);
            // Maps -1..1 back to bytes; a flat normal (0, 0, 1) is written as 128, 128, 255.
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(std::lround((v[0] + 1) * 127.5));
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(std::lround((v[1] + 1) * 127.5));
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(std::lround((v[2] + 1) * 127.5));
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, out, argv[3], 0);
    FreeImage_Unload(out);
    return saved ? 0 : 1;
}

int greyPicture(char** argv) {
    const ReferenceImage picture = referenceOf(argv[2]);
    if (picture.rgba.empty()) return 1;
    FIBITMAP* out = FreeImage_Allocate(static_cast<int>(picture.width), static_cast<int>(picture.height), 32);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        BYTE* row = FreeImage_GetScanLine(out, static_cast<int>(picture.height - 1 - y));
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
            const BYTE grey = greyOf(p[0], p[1], p[2]);
            row[4 * x + FI_RGBA_RED] = row[4 * x + FI_RGBA_GREEN] = row[4 * x + FI_RGBA_BLUE] = grey;
            // Alpha takes the grey value too, so a writer that reads only alpha sees the same
            // channel as one that reads red.
            row[4 * x + FI_RGBA_ALPHA] = grey;
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, out, argv[3], 0);
    FreeImage_Unload(out);
    return saved ? 0 : 1;
}

int angles(int argc, char** argv) {
    const ReferenceImage picture = referenceOf(argv[2]);
    if (picture.rgba.empty()) return 1;
    std::vector<Vectors> reference{vectorsOf(picture)};
    // Builds reference levels 0 to 4 and stops early once a level is 1 x 1, so small pictures
    // print '-' for the levels they lack.
    while (reference.size() < 5 && (reference.back().width > 1 || reference.back().height > 1))
        reference.push_back(vectorsBelow(reference.back()));
    std::printf("%-24s %8s %8s %8s   (mean angle error, degrees)\n", "writer", "level 0", "level 2", "level 4");
    for (int i = 3; i < argc; ++i) {
        const Labelled file = labelled(argv[i]);
        const DdsImage dds = readDdsFile(file.path);
        if (!dds.ok) {
            std::printf("%-24s unreadable: %s\n", file.label.c_str(), dds.error.c_str());
            continue;
        }
        // ATI2 files hold only x and y, so their z is rebuilt before the angle is taken.
        const bool rebuildZ = dds.header.fourCC == "ATI2";
        std::printf("%-24s", file.label.c_str());
        for (std::size_t level : {0u, 2u, 4u}) {
            // Only the width is compared with the reference level; a file with too few levels or a
            // different width gets '-' in that column.
            if (level < dds.levels.size() && level < reference.size() && dds.levels[level].width == reference[level].width)
                std::printf(" %8.3f", meanAngle(reference[level], dds.levels[level], rebuildZ));
            else
                std::printf(" %8s", "-");
        }
        std::printf("\n");
    }
    return 0;
}

struct Grey {
    std::uint32_t width = 0, height = 0;
    std::vector<double> value;
};

Grey greyBelow(const Grey& above) {
    Grey g{half(above.width), half(above.height), {}};
    g.value.assign(std::size_t{g.width} * g.height, 0.0);
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x) {
            const auto [x0, xn] = span(x, g.width, above.width);
            const auto [y0, yn] = span(y, g.height, above.height);
            double sum = 0;
            for (std::uint32_t sy = y0; sy < y0 + yn; ++sy)
                for (std::uint32_t sx = x0; sx < x0 + xn; ++sx) sum += above.value[std::size_t{sy} * above.width + sx];
            // A plain mean over the span, kept as a double with no rounding; with odd sides the
            // last pixel averages up to 3 x 3 source values.
            g.value[std::size_t{y} * g.width + x] = sum / (xn * yn);
        }
    return g;
}

int single(int argc, char** argv) {
    const ReferenceImage picture = referenceOf(argv[2]);
    if (picture.rgba.empty()) return 1;
    // Level 0 holds greyOf of each pixel, and levels 1 and 2 follow by greyBelow, which keeps a 1
    // x 1 picture at 1 x 1.
    std::vector<Grey> reference{{picture.width, picture.height, {}}};
    for (std::size_t i = 0; i < std::size_t{picture.width} * picture.height; ++i)
        reference[0].value.push_back(greyOf(picture.rgba[i * 4], picture.rgba[i * 4 + 1], picture.rgba[i * 4 + 2]));
    while (reference.size() < 3) reference.push_back(greyBelow(reference.back()));
    std::printf("%-24s %8s %8s %8s   (PSNR in dB of the grey value)\n", "writer", "level 0", "level 1", "level 2");
    for (int i = 3; i < argc; ++i) {
        const Labelled file = labelled(argv[i]);
        const DdsImage dds = readDdsFile(file.path);
        if (!dds.ok) {
            std::printf("%-24s unreadable: %s\n", file.label.c_str(), dds.error.c_str());
            continue;
        }
        std::printf("%-24s", file.label.c_str());
        for (std::size_t level = 0; level < 3; ++level) {
            if (level >= dds.levels.size() || dds.levels[level].width != reference[level].width) {
                std::printf(" %8s", "-");
                continue;
            }
            double squares = 0;
            const std::vector<double>& want = reference[level].value;
            for (std::size_t p = 0; p < want.size(); ++p) {
                // Only the file's red byte is compared with the fractional reference, so even a
                // file whose bytes are as close as possible can show error at levels 1 and 2.
                const double d = dds.levels[level].rgba[p * 4] - want[p];
                squares += d * d;
            }
            const double mse = squares / static_cast<double>(want.size());
            // A zero error prints 99.00 in place of an infinite PSNR.
            std::printf(" %8.2f", mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0);
        }
        std::printf("\n");
    }
    return 0;
}

int stripes(char** argv) {
    const DdsImage dds = readDdsFile(argv[2]);
    // Needs at least two levels, since it reads level 1; otherwise it gives status 1 and prints
    // nothing.
    if (!dds.ok || dds.levels.size() < 2) return 1;
    double sum = 0;
    const DdsLevel& level = dds.levels[1];
    for (std::size_t p = 0; p < std::size_t{level.width} * level.height; ++p) sum += level.rgba[p * 4];
    std::printf("%.2f\n", sum / (std::size_t{level.width} * level.height));
    return 0;
}

int coverage(int argc, char** argv) {
    // atoi gives 0 for text that is no number, and with a cut-off of 0 every pixel passes.
    const int cutoff = std::atoi(argv[2]);
    std::printf("%-24s", "writer");
    for (int level = 0; level <= 5; ++level) std::printf(" %7s%d", "level ", level);
    std::printf("   (%% of pixels with alpha >= %d)\n", cutoff);
    for (int i = 3; i < argc; ++i) {
        const Labelled file = labelled(argv[i]);
        const DdsImage dds = readDdsFile(file.path);
        // An unreadable file ends the whole run with status 1 after the rows already printed,
        // whereas angle and single report it and go on.
        if (!dds.ok) return 1;
        std::printf("%-24s", file.label.c_str());
        // A file with fewer than six levels prints only the columns it has.
        for (std::size_t level = 0; level <= 5 && level < dds.levels.size(); ++level) {
            const DdsLevel& l = dds.levels[level];
            std::size_t passing = 0;
            for (std::size_t p = 0; p < std::size_t{l.width} * l.height; ++p) passing += l.rgba[p * 4 + 3] >= cutoff;
            std::printf(" %8.2f", 100.0 * static_cast<double>(passing) / (std::size_t{l.width} * l.height));
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Each command checks its own argument count; any other command, or too few arguments, prints
    // the usage and gives status 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "normalmap") return normalMap(argc, argv);
    if (command == "grey" && argc > 3) return greyPicture(argv);
    if (command == "angle" && argc > 3) return angles(argc, argv);
    if (command == "single" && argc > 3) return single(argc, argv);
    if (command == "stripes" && argc > 2) return stripes(argv);
    if (command == "coverage" && argc > 3) return coverage(argc, argv);
    std::fprintf(stderr, "usage: material_quality normalmap|angle|single|stripes|coverage ...\n");
    return 2;
}
