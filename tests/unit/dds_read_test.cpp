// The engine's DDS reader: every kind the writer makes read back as the
// tests' reader and Pillow read it, files cut short keep their complete
// levels, and hostile headers and paths end in a one-line refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dds_reader.h"
#include "engine/mips/box_shrink.h"
#include "engine/dds/dds_file.h"
#include "engine/dds/dds_read.h"
#include "engine/dds/dds_thumbnail.h"
#include "pillow_decode.h"
#include "test_support.h"

namespace {

// Tests the engine's DDS reader against files its own writer makes, against headers patched to
// look like other writers' files, and against damaged or hostile input. Most tests build the bytes
// in memory with writtenFile, putWord or withWord. They then call readDdsInfo, which parses the
// header and lays out the levels, and decodeDdsLevel, which decodes one level from the same bytes
// using that info. The file path goes through openDdsFile, then readDdsLevel or readDdsLevelShrunk
// on the returned DdsFile, with ddsFileChanged reporting changes since opening. Refusals are
// matched by their exact one-line text.
std::span<const std::uint8_t> spanOf(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A picture with soft alpha, hard alpha and colour in every block, of a
// size that is not a power of two, so edge blocks and odd halvings show.
std::vector<std::uint8_t> testPictureBgra(std::uint32_t width, std::uint32_t height) {
    // The size is computed in std::size_t before multiplying, so width * height * 4 is not formed
    // in 32 bits.
    std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Pixels are blue, green, red, alpha, row after row with no padding, matching the
            // stride of width * 4 that writtenFile hands to PixelLevel.
            std::uint8_t* p = &bgra[(std::size_t{y} * width + x) * 4];
            // The casts wrap: at x 36, y 20 the blue is 272, stored as 16.
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>(255 - x * 5);
            // Every ninth column is fully transparent and the rest has alpha 128 plus 3 per row,
            // 134 on row 2, so blocks mix hard and soft alpha.
            p[3] = x % 9 == 0 ? 0 : static_cast<std::uint8_t>(128 + y * 3);
        }
    return bgra;
}

// The default 37 x 21 halves to 18x10, 9x5, 4x2, 2x1 and 1x1, the six levels the tests below
// expect.
std::string writtenFile(DdsFormat format, std::uint32_t width = 37, std::uint32_t height = 21) {
    const std::vector<std::uint8_t> bgra = testPictureBgra(width, height);
    const PixelLevel top{bgra.data(), static_cast<std::ptrdiff_t>(width) * 4, width, height};
    const DdsFileBytes file = encodeDdsFile(top, format);
    EXPECT_TRUE(file.bytes);
    return {reinterpret_cast<const char*>(file.bytes.get()), file.size};
}

// BC7 and its sRGB variant both read as DdsKind::Bc7 and differ only in the reported name.
struct WrittenKind {
    DdsFormat format;
    DdsKind kind;
    const char* name;
};
constexpr WrittenKind kWrittenKinds[] = {
    {DdsFormat::Dxt1, DdsKind::Dxt1, "DXT1"},
    {DdsFormat::Dxt5, DdsKind::Dxt5, "DXT5"},
    {DdsFormat::Bc7, DdsKind::Bc7, "BC7"},
    {DdsFormat::Bgra32, DdsKind::Rgb32, "A8R8G8B8"},
    {DdsFormat::Bc4, DdsKind::Bc4, "BC4"},
    {DdsFormat::Bc5, DdsKind::Bc5, "BC5"},
    {DdsFormat::Bc7Srgb, DdsKind::Bc7, "BC7 sRGB"},
};

TEST(DdsRead, EveryKindTheWriterMakesReadsAsTheTestsReaderReadsIt) {
    for (const WrittenKind& c : kWrittenKinds) {
        SCOPED_TRACE(c.name);
        const std::string bytes = writtenFile(c.format);
        const DdsFileInfo info = readDdsInfo(spanOf(bytes));
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.kindName, c.name);
        EXPECT_EQ(info.width, 37u);
        EXPECT_EQ(info.height, 21u);
        // fileBytes counts the whole input, header included.
        EXPECT_EQ(info.fileBytes, bytes.size());
        const DdsImage expected = readDds(bytes);
        ASSERT_TRUE(expected.ok) << expected.error;
        ASSERT_EQ(info.levels.size(), 6u);
        ASSERT_EQ(expected.levels.size(), 6u);
        // The last level ends exactly at the end of the bytes, so the reader's layout accounts for
        // every byte the writer produced.
        EXPECT_EQ(info.levels.back().offset + info.levels.back().bytes, bytes.size());
        for (std::size_t level = 0; level < info.levels.size(); ++level) {
            // The engine's decode must equal the tests' own readDds byte for byte at every level,
            // with no tolerance.
            const RgbaPicture picture = decodeDdsLevel(spanOf(bytes), info, level);
            EXPECT_EQ(picture.width, expected.levels[level].width) << "level " << level;
            EXPECT_EQ(picture.height, expected.levels[level].height) << "level " << level;
            EXPECT_EQ(picture.rgba, expected.levels[level].rgba) << "level " << level;
        }
        // Asking for the level one past the last gives an empty picture instead of reading past
        // the layout.
        EXPECT_TRUE(decodeDdsLevel(spanOf(bytes), info, info.levels.size()).rgba.empty());
    }
}

TEST(DdsRead, EveryKindTheWriterMakesDecodesAsPillowDecodesIt) {
    const std::string python = pythonWithPillow();
    // Where no Python with Pillow is found, the test is skipped rather than failed.
    if (python.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    TempFolder folder;
    for (const WrittenKind& c : kWrittenKinds) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path + c.name + ".dds";
        // 64 x 48 divides into 16 x 12 whole blocks.
        writeFileBytes(path, writtenFile(c.format, 64, 48));
        const std::string pillow = pillowRgba(python, path, folder.path + "pixels.raw");
        // Pillow's result is raw RGBA; any size other than 64 * 48 * 4 = 12288 bytes means it
        // refused the file.
        ASSERT_EQ(pillow.size(), 64u * 48 * 4) << "Pillow did not decode the file";
        const DdsFile file = openDdsFile(path);
        ASSERT_TRUE(file.info.ok) << file.info.error;
        RgbaPicture top;
        // This side goes through the opened file, not through decodeDdsLevel on a span.
        ASSERT_EQ(readDdsLevel(file, 0, top), DdsRead::Done);
        // Pillow leaves a BC5 file's blue at 0; readers rebuild z there.
        const std::size_t compared = c.format == DdsFormat::Bc5 ? 2 : 4;
        for (std::size_t i = 0; i < top.rgba.size(); ++i)
            if (i % 4 < compared) {
                ASSERT_EQ(top.rgba[i], static_cast<std::uint8_t>(pillow[i])) << "byte " << i;
            }
    }
}

TEST(DdsRead, AFileCutShortKeepsTheLevelsBeforeTheCut) {
    const std::string whole = writtenFile(DdsFormat::Dxt5, 64, 64);
    const DdsFileInfo full = readDdsInfo(spanOf(whole));
    ASSERT_TRUE(full.ok);
    // 64 x 64 gives seven levels, 64 down to 1.
    ASSERT_EQ(full.levels.size(), 7u);
    // Cut inside level 2: levels 0 and 1 stay, decoded as before.
    const std::string cut = whole.substr(0, full.levels[2].offset + full.levels[2].bytes - 1);
    const DdsFileInfo info = readDdsInfo(spanOf(cut));
    // A file cut after at least one complete level still reads as ok, with a shorter chain.
    ASSERT_TRUE(info.ok) << info.error;
    ASSERT_EQ(info.levels.size(), 2u);
    EXPECT_EQ(decodeDdsLevel(spanOf(cut), info, 1).rgba, decodeDdsLevel(spanOf(whole), full, 1).rgba);
    EXPECT_TRUE(decodeDdsLevel(spanOf(cut), info, 2).rgba.empty());

    // A cut inside level 0 leaves no complete level, and that is refused rather than reported as a
    // file of zero levels.
    const std::string noData = whole.substr(0, full.levels[0].offset + full.levels[0].bytes - 1);
    EXPECT_EQ(readDdsInfo(spanOf(noData)).error, "The file ends before the first level's data");
}

// A header of 8 x 8 DXT1 with one level and its data, changed by each case.
std::string dxt1File() { return writtenFile(DdsFormat::Dxt1, 8, 8); }
// The BC7 file carries the 20-byte DX10 extension after the 128-byte header: dxgi format at 128,
// dimension at 132, misc flags at 136 and array size at 140, the words the cases below patch.
std::string bc7File() { return writtenFile(DdsFormat::Bc7, 8, 8); }

// Writes value little-endian, low byte first, over four existing bytes; operator[] checks nothing,
// so at + 4 must not pass the end.
void putWord(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Taking bytes by value lets each case patch its own copy and leaves the source file unchanged for
// the next case.
std::string withWord(std::string bytes, std::size_t at, std::uint32_t value) {
    putWord(bytes, at, value);
    return bytes;
}

// Starting from the 8 x 8 DXT1 header, this rewrites the pixel format: flags at 80, FourCC at 84
// cleared, bit count at 88 and the four masks at 92 to 104. The result is 128 bytes with no data
// after it.
std::string uncompressedHeader(std::uint32_t bits, std::uint32_t flags, std::uint32_t r, std::uint32_t g,
                               std::uint32_t b, std::uint32_t a) {
    std::string bytes = dxt1File().substr(0, 128);
    putWord(bytes, 80, flags);
    putWord(bytes, 84, 0);
    putWord(bytes, 88, bits);
    putWord(bytes, 92, r);
    putWord(bytes, 96, g);
    putWord(bytes, 100, b);
    putWord(bytes, 104, a);
    return bytes;
}

struct HostileCase {
    const char* what;
    std::string bytes;
    const char* error;
};

// Header words are patched at the standard DDS offsets: 4 header size, 8 flags, 12 height, 16
// width, 20 pitch or linear size, 24 depth, 28 level count, 80 pixel-format flags, 84 FourCC, 112
// second caps word.
std::vector<HostileCase> hostileCases() {
    const std::string dxt1 = dxt1File(), bc7 = bc7File();
    return {
        {"empty", "", "Not a DDS file"},
        {"a PNG", "\x89PNG\r\n\x1a\n" + std::string(200, '\0'), "Not a DDS file"},
        {"magic only", "DDS ", "The file ends inside its header"},
        {"header cut", dxt1.substr(0, 127), "The file ends inside its header"},
        {"header size 0", withWord(dxt1, 4, 0), "The DDS header is damaged"},
        {"cube map", withWord(dxt1, 112, 0x200 | 0xFC00), "Cube maps are not supported"},
        {"volume caps", withWord(dxt1, 112, 0x200000), "Volume textures are not supported"},
        {"depth 4", withWord(withWord(dxt1, 8, 0x881007), 24, 4), "Volume textures are not supported"},
        {"width 0", withWord(dxt1, 16, 0), "The picture has no pixels"},
        {"height 0", withWord(dxt1, 12, 0), "The picture has no pixels"},
        {"unknown FourCC", withWord(dxt1, 84, 0x33495441), "The pixel format \"ATI3\" is not supported"},
        {"signed BC4", withWord(bc7, 128, 81), "The DXGI format 81 is not supported"},
        {"signed BC5", withWord(bc7, 128, 84), "The DXGI format 84 is not supported"},
        {"unprintable FourCC", withWord(dxt1, 84, 0x00000071), "The pixel format \"q???\" is not supported"},
        {"no FourCC, no RGB", withWord(dxt1, 80, 0x20000), "The pixel format of the file is not supported"},
        {"16-bit pixels", uncompressedHeader(16, 0x40, 0xF800, 0x7E0, 0x1F, 0) + std::string(128, '\0'),
         "Uncompressed pixels of 16 bits are not supported"},
        {"mask with a gap", uncompressedHeader(32, 0x40, 0xF0F000, 0xFF00, 0xFF, 0) + std::string(256, '\0'),
         "The pixel masks of the file are not supported"},
        {"mask beyond 24 bits", uncompressedHeader(24, 0x40, 0xFF000000, 0xFF00, 0xFF, 0) + std::string(256, '\0'),
         "The pixel masks of the file are not supported"},
        {"DX10 cut", bc7.substr(0, 140), "The file ends inside its header"},
        {"DX10 array of 6", withWord(bc7, 140, 6), "Texture arrays are not supported"},
        {"DX10 array of 0", withWord(bc7, 140, 0), "Texture arrays are not supported"},
        {"DX10 cube", withWord(bc7, 136, 0x4), "Cube maps are not supported"},
        {"DX10 volume", withWord(bc7, 132, 4), "Only two-dimensional textures are supported"},
        {"DX10 float pixels", withWord(bc7, 128, 2), "The DXGI format 2 is not supported"},
        // Sides past the engine's pixel limit are refused before their size
        // is even compared with the file's.
        {"width 2^31", withWord(withWord(dxt1, 16, 0x80000000), 12, 0x80000000),
         "The picture has more than 268435456 pixels"},
        {"sides 2^32 - 1", withWord(withWord(dxt1, 16, 0xFFFFFFFF), 12, 0xFFFFFFFF),
         "The picture has more than 268435456 pixels"},
        {"tall and thin", withWord(withWord(dxt1, 16, 1), 12, 0xFFFFFFFF), "The picture has more than 268435456 pixels"},
        {"within the limit, too long for the file", withWord(withWord(dxt1, 16, 16384), 12, 16384),
         "The file ends before the first level's data"},
        {"no data", dxt1.substr(0, 128), "The file ends before the first level's data"},
        {"24-bit without data", uncompressedHeader(24, 0x40, 0xFF0000, 0xFF00, 0xFF, 0),
         "The file ends before the first level's data"},
    };
}

// A refused file must leave no levels in its info, and decoding level 0 with that info must give
// an empty picture rather than touch the bytes.
TEST(DdsRead, HostileHeadersAreRefusedInOneLine) {
    for (const HostileCase& c : hostileCases()) {
        const DdsFileInfo info = readDdsInfo(spanOf(c.bytes));
        EXPECT_FALSE(info.ok) << c.what;
        EXPECT_EQ(info.error, c.error) << c.what;
        EXPECT_TRUE(info.levels.empty()) << c.what;
        EXPECT_TRUE(decodeDdsLevel(spanOf(c.bytes), info, 0).rgba.empty()) << c.what;
    }
}

TEST(DdsRead, LyingCountsAndSizesAreNotBelieved) {
    const std::string dxt1 = dxt1File();
    // 8 x 8 has a chain of four levels; the file holds all four.
    EXPECT_EQ(readDdsInfo(spanOf(withWord(dxt1, 28, 65535))).levels.size(), 4u);
    // A count of 0 reads as one level, the top.
    EXPECT_EQ(readDdsInfo(spanOf(withWord(dxt1, 28, 0))).levels.size(), 1u);
    // A count below the full chain is kept as given.
    EXPECT_EQ(readDdsInfo(spanOf(withWord(dxt1, 28, 2))).levels.size(), 2u);
    // The linear size is not needed and not believed.
    const DdsFileInfo linear = readDdsInfo(spanOf(withWord(dxt1, 20, 0xFFFFFFFF)));
    ASSERT_TRUE(linear.ok) << linear.error;
    // 8 x 8 DXT1 is 2 x 2 blocks of 8 bytes, so level 0 is 32 bytes, whatever the linear-size word
    // claims.
    EXPECT_EQ(linear.levels[0].bytes, 32u);
    // A width far beyond the data with a chain that claims every level.
    const std::string wide = withWord(withWord(dxt1, 16, 0x7FFFFFFF), 28, 65535);
    // A width of 0x7FFFFFFF with 65535 claimed levels must be refused, not laid out.
    EXPECT_FALSE(readDdsInfo(spanOf(wide)).ok);
    // A lying pitch on an uncompressed file.
    const std::string pixels = withWord(writtenFile(DdsFormat::Bgra32, 4, 4), 20, 3);
    const DdsFileInfo info = readDdsInfo(spanOf(pixels));
    ASSERT_TRUE(info.ok) << info.error;
    // The size comes from the sides, 4 x 4 pixels of 4 bytes = 64, not from the pitch word of 3.
    EXPECT_EQ(info.levels[0].bytes, 64u);
    // A place that does not match its kind is not decoded past the file.
    DdsFileInfo edited = readDdsInfo(spanOf(dxt1));
    // Widening level 0 in the info, without changing the bytes, asks for far more than 32 bytes of
    // data; decodeDdsLevel must return empty instead of reading past the span.
    edited.levels[0].width = 4096;
    EXPECT_TRUE(decodeDdsLevel(spanOf(dxt1), edited, 0).rgba.empty());
}

TEST(DdsRead, OtherWritersKindsDecodeToTheirPixels) {
    // 24-bit R8G8B8 (stored blue first) and 32-bit X8B8G8R8 with garbage in
    // the unused byte: two pixels each.
    struct Case {
        std::string header;
        std::string data;
        const char* name;
        std::vector<std::uint8_t> rgba;
    };
    const std::vector<Case> cases = {
        {uncompressedHeader(24, 0x40, 0xFF0000, 0xFF00, 0xFF, 0), "\x01\x02\x03\x04\x05\x06", "R8G8B8",
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {uncompressedHeader(32, 0x40, 0xFF, 0xFF00, 0xFF0000, 0), "\x01\x02\x03\x99\x04\x05\x06\x77", "X8B8G8R8",
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {uncompressedHeader(32, 0x41, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), "\x01\x02\x03\x99\x04\x05\x06\x77",
         "A8R8G8B8", {3, 2, 1, 0x99, 6, 5, 4, 0x77}},
        // The alpha mask counts only with the alpha flag.
        {uncompressedHeader(32, 0x40, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), "\x01\x02\x03\x99\x04\x05\x06\x77",
         "X8R8G8B8", {3, 2, 1, 255, 6, 5, 4, 255}},
        // A2B10G10R10: ten bits narrowed to their top eight, two widened.
        {uncompressedHeader(32, 0x41, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000), std::string("\xFF\x03\x00\x80", 4) +
         std::string("\x00\xFC\x0F\x40", 4), "RGBA 32-bit", {255, 0, 0, 170, 0, 255, 0, 85}},
    };
    for (const Case& c : cases) {
        // Each case becomes 2 x 1 pixels with one level, so the data holds exactly two pixels: 6
        // bytes at 24 bits, 8 at 32.
        std::string bytes = withWord(withWord(withWord(c.header, 16, 2), 12, 1), 28, 1) + c.data;
        const DdsFileInfo info = readDdsInfo(spanOf(bytes));
        ASSERT_TRUE(info.ok) << c.name << ": " << info.error;
        EXPECT_EQ(info.kindName, c.name);
        // The expected RGBA gives the order each mask set implies, with alpha 255 wherever the
        // file has no alpha channel.
        EXPECT_EQ(decodeDdsLevel(spanOf(bytes), info, 0).rgba, c.rgba) << c.name;
    }

    // DXT3: explicit 4-bit alpha over a four-colour block, even when the
    // first colour is not above the second (the top row takes index 3: a
    // third of the way to white, not DXT1's transparent black).
    std::string dxt3 = withWord(withWord(withWord(dxt1File().substr(0, 128), 84, 0x33545844), 16, 4), 12, 4);
    // The header now names DXT3 at 84, with sides of 4 x 4 and a single level.
    putWord(dxt3, 28, 1);
    // A DXT3 block is 16 bytes, explicit alpha first and a four-colour block after, so this one
    // block is the whole 4 x 4 picture.
    const std::uint8_t block[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    dxt3.append(reinterpret_cast<const char*>(block), 16);
    const DdsFileInfo info = readDdsInfo(spanOf(dxt3));
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.kindName, "DXT3");
    const RgbaPicture picture = decodeDdsLevel(spanOf(dxt3), info, 0);
    // 4 x 4 pixels of four bytes is 64.
    ASSERT_EQ(picture.rgba.size(), 64u);
    for (std::size_t i = 0; i < 16; ++i) {
        // Pixel i's alpha is the 4-bit value i widened by 17, from 0 at pixel 0 to 255 at pixel
        // 15.
        EXPECT_EQ(picture.rgba[i * 4 + 3], i * 17) << i;
        // Only red is checked: 170 on the first row, 0 below it.
        EXPECT_EQ(picture.rgba[i * 4], i < 4 ? 170 : 0) << i;
    }
}

// BC4 and BC5 as other writers name them read as the FourCCs this program
// writes: BC4U and BC5U, and the DX10 header's formats.
TEST(DdsRead, OtherWritersNamesOfBc4AndBc5ReadAlike) {
    struct Case {
        DdsFormat format;
        const char* fourCC;  // instead of ATI1 or ATI2; "DX10" with `dxgi`
        std::uint32_t dxgi;
        const char* name;
    } cases[] = {
        {DdsFormat::Bc4, "BC4U", 0, "BC4"}, {DdsFormat::Bc4, "DX10", 80, "BC4"}, {DdsFormat::Bc4, "DX10", 79, "BC4"},
        {DdsFormat::Bc5, "BC5U", 0, "BC5"}, {DdsFormat::Bc5, "DX10", 83, "BC5"}, {DdsFormat::Bc5, "DX10", 82, "BC5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fourCC) + " " + std::to_string(c.dxgi));
        const std::string ours = writtenFile(c.format);
        // The other writer's file keeps the engine's 128-byte header with only the FourCC at 84
        // replaced.
        std::string theirs = ours.substr(0, 128);
        theirs.replace(84, 4, c.fourCC);
        // For DX10 a 20-byte extension goes between header and data: the dxgi format at 0, 3 for a
        // 2D texture at 4 and an array size of 1 at 12. All other words are zero.
        if (c.dxgi) {
            std::string extension(20, '\0');
            putWord(extension, 0, c.dxgi);
            putWord(extension, 4, 3);  // a 2D texture
            putWord(extension, 12, 1);  // one element
            theirs += extension;
        }
        // The data is the engine's own, so any difference in decoding can come only from the
        // header.
        theirs += ours.substr(128);
        const DdsFileInfo mine = readDdsInfo(spanOf(ours)), info = readDdsInfo(spanOf(theirs));
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_EQ(info.kindName, c.name);
        // Both namings must give the same number of levels and the same pixels at each level.
        ASSERT_EQ(info.levels.size(), mine.levels.size());
        for (std::size_t level = 0; level < info.levels.size(); ++level)
            EXPECT_EQ(decodeDdsLevel(spanOf(theirs), info, level).rgba, decodeDdsLevel(spanOf(ours), mine, level).rgba);
    }
}

struct PathCase {
    const char* what;
    std::string path;
    const char* error;
};

TEST(DdsRead, OpeningRefusesWhatIsNotARegularReadableFileWithoutWaiting) {
    TempFolder folder;
    writeFileBytes(folder.path + "good.dds", dxt1File());
    writeFileBytes(folder.path + "locked.dds", dxt1File());
    ::chmod((folder.path + "locked.dds").c_str(), 0);
    // A FIFO with no writer would block a plain open for reading, so this case checks the refusal
    // comes back at once.
    ASSERT_EQ(::mkfifo((folder.path + "pipe.dds").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder.path + "folder.dds").c_str(), 0700), 0);
    // Links named to-pipe, to-folder and to-gone; gone.dds is never made, so to-gone dangles.
    for (const char* link : {"pipe", "folder", "gone"})
        ASSERT_EQ(::symlink((folder.path + link + ".dds").c_str(), (folder.path + "to-" + link + ".dds").c_str()), 0);
    writeFileBytes(folder.path + "empty.dds", "");

    std::vector<PathCase> cases = {
        {"missing", folder.path + "missing.dds", "The file does not exist"},
        {"dangling link", folder.path + "to-gone.dds", "The file does not exist"},
        {"below a file", folder.path + "good.dds/x.dds", "The file does not exist"},
        {"folder", folder.path + "folder.dds", "This is a folder, not a file"},
        {"link to a folder", folder.path + "to-folder.dds", "This is a folder, not a file"},
        {"FIFO", folder.path + "pipe.dds", "This is a pipe (FIFO), not a file"},
        {"link to a FIFO", folder.path + "to-pipe.dds", "This is a pipe (FIFO), not a file"},
        {"device", "/dev/zero", "This is not a regular file"},
        {"empty", folder.path + "empty.dds", "Not a DDS file"},
    };
    // The superuser reads whatever the permission bits say.
    if (::geteuid() != 0)
        cases.push_back({"unreadable", folder.path + "locked.dds", "The file cannot be read (permission denied)"});
    // Every path fails with its exact message, whether it is missing, of the wrong type or
    // unreadable.
    for (const PathCase& c : cases) {
        const DdsFile file = openDdsFile(c.path);
        EXPECT_FALSE(file.info.ok) << c.what;
        EXPECT_EQ(file.info.error, c.error) << c.what;
    }

    const DdsFile good = openDdsFile(folder.path + "good.dds");
    ASSERT_TRUE(good.info.ok) << good.info.error;
    // On success fileBytes is the size on disk.
    EXPECT_EQ(good.info.fileBytes, dxt1File().size());
    RgbaPicture level;
    // Level 3 of 8 x 8 is 1 x 1, so its picture is 4 bytes of RGBA.
    EXPECT_EQ(readDdsLevel(good, 3, level), DdsRead::Done);
    EXPECT_EQ(level.rgba.size(), 4u);
}

TEST(DdsRead, AnOpenFileReadsStripByStripAsTheWholeFileDecodes) {
    // More units across than one strip reads at once, so rows are read in
    // pieces; odd sizes, so the last units are cut by the picture's edge.
    for (const auto& [format, width, height] :
         {std::tuple{DdsFormat::Dxt1, 4101u, 11u}, std::tuple{DdsFormat::Bc7, 37u, 21u},
          std::tuple{DdsFormat::Bgra32, 1031u, 7u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TempFolder folder;
        // 4101 is 4 x 1025 + 1, so the last DXT1 block column holds a single real pixel column.
        const std::string bytes = writtenFile(format, width, height);
        writeFileBytes(folder.path + "t.dds", bytes);
        const DdsFile file = openDdsFile(folder.path + "t.dds");
        ASSERT_TRUE(file.info.ok) << file.info.error;
        // The in-memory decode of the same bytes is the reference for the read from the file.
        const DdsFileInfo info = readDdsInfo(spanOf(bytes));
        for (std::size_t level = 0; level < info.levels.size(); ++level) {
            RgbaPicture read;
            ASSERT_EQ(readDdsLevel(file, level, read), DdsRead::Done) << level;
            const RgbaPicture whole = decodeDdsLevel(spanOf(bytes), info, level);
            EXPECT_EQ(read.width, whole.width);
            EXPECT_EQ(read.height, whole.height);
            EXPECT_EQ(read.rgba, whole.rgba) << "level " << level;
        }
        // Reading every level leaves the file unchanged as far as ddsFileChanged can see.
        EXPECT_FALSE(ddsFileChanged(file));
    }
}

TEST(DdsRead, AShrunkReadIsTheBoxAverageOfTheWholeLevel) {
    TempFolder folder;
    const std::string bytes = writtenFile(DdsFormat::Dxt5, 4101, 13);
    writeFileBytes(folder.path + "t.dds", bytes);
    const DdsFile file = openDdsFile(folder.path + "t.dds");
    ASSERT_TRUE(file.info.ok) << file.info.error;
    // Level 0 decoded whole in memory is the reference every box mean is computed from.
    const RgbaPicture whole = decodeDdsLevel(spanOf(bytes), readDdsInfo(spanOf(bytes)), 0);
    // Target rows whose boxes start and end inside a block row, columns
    // whose boxes straddle the strips.
    for (const auto& [width, height, keepAlpha] :
         {std::tuple{97u, 5u, true}, std::tuple{4101u, 3u, false}, std::tuple{1u, 1u, true}, std::tuple{2000u, 13u, true}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        RgbaPicture shrunk;
        // keepAlpha picks between alpha-weighted colour with a true mean alpha, and a plain colour
        // mean with alpha forced to 255.
        ASSERT_EQ(readDdsLevelShrunk(file, 0, width, height, keepAlpha, shrunk), DdsRead::Done);
        ASSERT_EQ(shrunk.width, width);
        ASSERT_EQ(shrunk.height, height);
        // The expected means, box by box, straight from the whole level.
        for (std::uint32_t ty = 0; ty < height; ty += 2)
            for (std::uint32_t tx = 0; tx < width; tx += width / 7 + 1) {
                // boxSpan gives the half-open source range, from x0 up to but not including x1,
                // that target column tx averages.
                const auto [x0, x1] = boxSpan(tx, width, whole.width);
                const auto [y0, y1] = boxSpan(ty, height, whole.height);
                std::uint64_t colour[3] = {}, alpha = 0, count = 0;
                for (std::uint32_t y = y0; y < y1; ++y)
                    for (std::uint32_t x = x0; x < x1; ++x) {
                        const std::uint8_t* p = &whole.rgba[(std::size_t{y} * whole.width + x) * 4];
                        // With keepAlpha each colour is weighted by its alpha, so transparent
                        // pixels add nothing to it.
                        const std::uint32_t weight = keepAlpha ? p[3] : 1;
                        for (int c = 0; c < 3; ++c) colour[c] += std::uint64_t{p[c]} * weight;
                        alpha += weight;
                        ++count;
                    }
                const std::uint8_t* got = &shrunk.rgba[(std::size_t{ty} * width + tx) * 4];
                // An all-transparent box has an alpha sum of 0; dividing by 1 instead then gives
                // colour 0, not a division by zero.
                const std::uint64_t divisor = std::max<std::uint64_t>(alpha, 1);
                // Rounded to nearest: a colour sum of 1000 over a weight of 300 gives (1000 + 150)
                // / 300 = 3.
                for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], (colour[c] + divisor / 2) / divisor) << tx << "," << ty;
                // Alpha is the plain rounded mean: 300 over 4 pixels gives (300 + 2) / 4 = 75.
                // Without keepAlpha it is 255.
                EXPECT_EQ(got[3], keepAlpha ? (alpha + count / 2) / count : 255u) << tx << "," << ty;
            }
    }
}

TEST(DdsRead, AFileCutShortAfterOpeningEndsTheReadAndIsSeenAsChanged) {
    TempFolder folder;
    const std::string path = folder.path + "t.dds";
    writeFileBytes(path, writtenFile(DdsFormat::Dxt1, 256, 256));
    const DdsFile file = openDdsFile(path);
    ASSERT_TRUE(file.info.ok) << file.info.error;
    // Level 0 alone is 64 x 64 blocks of 8 bytes, 32768 bytes, so a 200-byte file cuts it.
    ASSERT_EQ(::truncate(path.c_str(), 200), 0);
    EXPECT_TRUE(ddsFileChanged(file));
    RgbaPicture kept;
    // A width of 3 marks the picture, to check that a failed read leaves it as it was.
    kept.width = 3;
    EXPECT_EQ(readDdsLevel(file, 0, kept), DdsRead::FileChanged);
    EXPECT_EQ(readDdsLevelShrunk(file, 0, 16, 16, true, kept), DdsRead::FileChanged);
    EXPECT_EQ(kept.width, 3u);  // what the caller held stays
    // A level still wholly before the cut reads as before.
    RgbaPicture small;
    const std::string again = writtenFile(DdsFormat::Dxt1, 256, 256);
    writeFileBytes(path, again);
    const DdsFile second = openDdsFile(path);
    // The cut falls exactly at level 1's start, so level 0 is still whole and level 1 is gone.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(second.info.levels[1].offset)), 0);
    EXPECT_EQ(readDdsLevel(second, 0, small), DdsRead::Done);
    EXPECT_EQ(readDdsLevel(second, 1, small), DdsRead::FileChanged);
}

TEST(DdsRead, AnOpenFileOutlivesItsNameAndSaysItChanged) {
    TempFolder folder;
    writeFileBytes(folder.path + "a.dds", dxt1File());
    // The DdsFile is copied out of a lambda, so the copy, not the original, must keep reading.
    const DdsFile file = [&] {
        const DdsFile opened = openDdsFile(folder.path + "a.dds");
        return DdsFile(opened);
    }();
    EXPECT_FALSE(ddsFileChanged(file));
    // Removing the name makes ddsFileChanged report true, yet the open file still reads: 8 x 8 x 4
    // = 256 bytes.
    std::remove((folder.path + "a.dds").c_str());
    EXPECT_TRUE(ddsFileChanged(file));
    RgbaPicture top;
    EXPECT_EQ(readDdsLevel(file, 0, top), DdsRead::Done);
    EXPECT_EQ(top.rgba.size(), 8u * 8 * 4);
}

TEST(DdsRead, LevelsAboveTheEnginesPixelLimitAreRefusedInOneLine) {
    const std::string dxt1 = dxt1File();
    struct SizeCase {
        std::uint32_t width, height;
        bool ok;
    };
    // The limit is 268435456 = 16384 x 16384 pixels. 16385 x 16384 is one row over, and 32768
    // squared and 2^31 x 4 are far over. 16777216 x 4 = 67108864 is within it.
    for (const SizeCase& c : {SizeCase{16384, 16384, true}, SizeCase{16385, 16384, false},
                              SizeCase{2147483648u, 4, false}, SizeCase{32768, 32768, false},
                              SizeCase{16777216, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string header = dxt1.substr(0, 128);
        putWord(header, 12, c.height);
        putWord(header, 16, c.width);
        putWord(header, 28, 1);
        // A sparse file as a disk holds it: the header and room for the level.
        TempFolder folder;
        writeFileBytes(folder.path + "big.dds", header);
        // 16384 x 16384 is 4096 x 4096 DXT1 blocks of 8 bytes, 134217728 bytes.
        const std::uint64_t level = std::uint64_t{(c.width + 3) / 4} * ((c.height + 3) / 4) * 8;
        // Extending with truncate makes the file long enough for its level, so only the pixel
        // limit can refuse it.
        ASSERT_EQ(::truncate((folder.path + "big.dds").c_str(), static_cast<off_t>(128 + level)), 0);
        const DdsFile file = openDdsFile(folder.path + "big.dds");
        EXPECT_EQ(file.info.ok, c.ok) << file.info.error;
        if (!c.ok) {
            EXPECT_EQ(file.info.error, "The picture has more than 268435456 pixels");
        }
    }
}

TEST(DdsRead, AStopFlagEndsARead) {
    TempFolder folder;
    writeFileBytes(folder.path + "t.dds", writtenFile(DdsFormat::Dxt1, 64, 64));
    const DdsFile file = openDdsFile(folder.path + "t.dds");
    // The flag is set before either call, so both stop and the picture keeps its empty width of 0.
    const std::atomic<bool> stop{true};
    RgbaPicture picture;
    EXPECT_EQ(readDdsLevel(file, 0, picture, &stop), DdsRead::Stopped);
    EXPECT_EQ(readDdsLevelShrunk(file, 0, 4, 4, true, picture, &stop), DdsRead::Stopped);
    EXPECT_EQ(picture.width, 0u);
}

TEST(DdsThumbnail, TakesTheSmallestLevelTheFileHoldsThatCoversTheSize) {
    const std::string whole = writtenFile(DdsFormat::Dxt1, 64, 16);  // 64x16 32x8 16x4 8x2 4x1 2x1 1x1
    const DdsFileInfo info = readDdsInfo(spanOf(whole));
    ASSERT_EQ(info.levels.size(), 7u);
    // The longer side decides: 4 x 1 covers 4, a long thin level is never
    // passed over for one whose short side is as long.
    const std::pair<std::uint32_t, std::size_t> cases[] = {{1, 6}, {2, 5}, {4, 4}, {8, 3}, {16, 2},
                                                           {17, 1}, {64, 0}, {65, 0}, {4096, 0}};
    // Size 17 picks level 1, 32 x 8, because level 2's longer side, 16, is below 17. Sizes above
    // 64 fall back to level 0.
    for (const auto& [size, level] : cases) EXPECT_EQ(thumbnailSourceLevel(info, size), level) << size;
    // Cut after level 1: level 4 would do for 4, but only 0 and 1 are there.
    const std::string cut = whole.substr(0, info.levels[2].offset);
    EXPECT_EQ(thumbnailSourceLevel(readDdsInfo(spanOf(cut)), 4), 1u);
}

}  // namespace
