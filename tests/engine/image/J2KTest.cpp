#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "engine/image/ImageLib.h"
#include "engine/image/InputFile.h"
#include "engine/image/J2KLayout.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

using namespace ImageTest;
using ImageLib::InputFile;
using ImageLib::J2KLayout;
using ImageLib::kMaxJ2KTileComponents;
using ImageLib::ReadJ2KLayout;

namespace {

class J2KTest : public ::testing::Test {
protected:
    TempFolder mFolder;
    std::string Path(const std::string& name) { return mFolder.File(name); }
    void SetUp() override { ASSERT_TRUE(ImageLib::LoadJ2KCodecLibrary()); }
    void TearDown() override
    {
        ImageLib::FreeJ2KCodecLibrary();
        ImageLib::SetMaxPixels(ImageLib::kDefaultMaxPixels);
    }
};

Bytes Samples(int width, int height, int components)
{
    Bytes samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples.push_back(uint8_t(x * 13 + y * 7 + c * 50));
    return samples;
}

// The opaque pixel word of the i-th pixel: grey, or the first three
// components as red, green and blue.
uint32_t PixelOf(const Bytes& samples, int i, int components)
{
    const uint8_t* s = &samples[size_t(i * components)];
    return components == 1 ? 0xFF000000u | s[0] * 0x010101u
                           : 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
}

} // namespace

TEST_F(J2KTest, CodestreamAndFileDecodeExactlyAndOpaque)
{
    struct Case {
        const char* name;
        bool jp2;
        int components;
    };
    const Case cases[] = {
        {"colour codestream", false, 3},
        {"grey codestream", false, 1},
        {"colour file", true, 3},
        {"colour with alpha file", true, 4},
    };
    const int width = 13, height = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.jp2 ? "p.jp2" : "p.j2k");
        const Bytes samples = Samples(width, height, c.components);
        WriteRawJ2K(path, c.jp2, width, height, c.components, samples);
        auto image = ImageLib::ReadJ2K(path);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), width);
        ASSERT_EQ(image->GetHeight(), height);
        for (int i = 0; i < width * height; ++i)
            ASSERT_EQ(image->GetBits()[i], PixelOf(samples, i, c.components)) << i;
    }
}

TEST_F(J2KTest, FoundByLoadImageFileAndOffWithoutTheCodec)
{
    WriteRawJ2K(Path("pic.j2k"), false, 4, 4, 3, Samples(4, 4, 3));
    WriteRawJ2K(Path("other.jp2"), true, 5, 4, 1, Samples(5, 4, 1));
    auto found = ImageLib::LoadImageFile(Path("pic"), false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetWidth(), 4);
    auto file = ImageLib::LoadImageFile(Path("other"), false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetWidth(), 5);

    ImageLib::SetMaxPixels(15);
    EXPECT_EQ(ImageLib::ReadJ2K(Path("pic.j2k")), nullptr);
    ImageLib::SetMaxPixels(ImageLib::kDefaultMaxPixels);

    WriteBytes(Path("junk.j2k"), {0xFF, 0x4F, 0xFF, 0x51, 0, 1, 2});
    EXPECT_EQ(ImageLib::ReadJ2K(Path("junk.j2k")), nullptr);

    ImageLib::FreeJ2KCodecLibrary();
    EXPECT_EQ(ImageLib::ReadJ2K(Path("pic.j2k")), nullptr);
    EXPECT_EQ(ImageLib::LoadImageFile(Path("pic"), false), nullptr);
}

namespace {

void Put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// The start of a codestream: its start marker and the image and tile size
// segment, components of 8 bits.
struct Siz {
    uint32_t width, height, x0, y0, tileWidth, tileHeight, tileX0, tileY0;
    uint16_t components;
};
Bytes Codestream(const Siz& s)
{
    Bytes out = {0xFF, 0x4F, 0xFF, 0x51};
    const uint16_t length = uint16_t(38 + 3 * s.components);
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
    out.push_back(0);
    out.push_back(0);
    for (uint32_t v : {s.width, s.height, s.x0, s.y0, s.tileWidth, s.tileHeight, s.tileX0, s.tileY0})
        Put32(out, v);
    out.push_back(uint8_t(s.components >> 8));
    out.push_back(uint8_t(s.components));
    for (int c = 0; c < s.components; ++c)
        out.insert(out.end(), {7, 1, 1});
    return out;
}

enum class BoxSize { Plain, ToTheEnd, Wide };
Bytes Box(const char* type, const Bytes& contents, BoxSize form = BoxSize::Plain)
{
    Bytes out;
    if (form == BoxSize::Wide) {
        Put32(out, 1);
        out.insert(out.end(), type, type + 4);
        Put32(out, 0);
        Put32(out, uint32_t(16 + contents.size()));
    } else {
        Put32(out, form == BoxSize::ToTheEnd ? 0 : uint32_t(8 + contents.size()));
        out.insert(out.end(), type, type + 4);
    }
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

// The picture's size, tiles and components as the file declares them, read
// from a bare codestream or from a file's codestream box however its size
// is written; anything not where the format puts it, cut short or
// impossible is refused.
TEST(J2KLayoutTest, ReadFromTheCodestreamsSizeSegment)
{
    const Siz rgb = {640, 480, 0, 0, 256, 256, 0, 0, 3};
    const Bytes stream = Codestream(rgb);
    const Bytes signature = Box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
    const Bytes type = Box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    const Bytes header = Box("jp2h", Box("ihdr", Bytes(14, 0)));
    Bytes cut = stream;
    cut.resize(30);
    Bytes coding = {0xFF, 0x4F, 0xFF, 0x52, 0, 12, 0, 0, 0, 1, 1, 2, 4, 4, 0, 1};
    coding.insert(coding.end(), stream.begin() + 2, stream.end());
    Bytes overlong = Box("jp2c", stream);
    overlong[3] += 1;
    const J2KLayout none{-1, -1, -1, -1, -1};
    const struct {
        const char* name;
        Bytes bytes;
        bool jp2;
        J2KLayout expected;
    } cases[] = {
        // The most tiles allowed: those of 64 x 64 on the same grid, 10 x 8.
        {"codestream", stream, false, {640, 480, 6, 3, 80}},
        // Picture from (20, 10) to (100, 70); the tile grid from (10, 5) in
        // tiles of 30 x 40: 3 across, 2 down. In tiles of 64 x 60 (the
        // picture's height) it would be 2 across, 2 down.
        {"offsets", Codestream({100, 70, 20, 10, 30, 40, 10, 5, 1}), false, {80, 60, 6, 1, 4}},
        {"many tiny tiles", Codestream({23816, 64, 0, 0, 8, 6, 0, 0, 3}), false, {23816, 64, 32747, 3, 373}},
        {"tiles of one pixel", Codestream({128, 128, 0, 0, 1, 1, 0, 0, 1}), false, {128, 128, 16384, 1, 4}},
        {"a row in tiles of one pixel", Codestream({16384, 1, 0, 0, 1, 1, 0, 0, 1}), false, {16384, 1, 16384, 1, 256}},
        {"a small picture in one tile its size", Codestream({40, 30, 0, 0, 40, 30, 0, 0, 1}), false, {40, 30, 1, 1, 1}},
        {"a small picture in a larger tile", Codestream({40, 30, 0, 0, 256, 256, 0, 0, 1}), false, {40, 30, 1, 1, 1}},
        {"tiles beyond counting", Codestream({0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 1, 1, 0, 0, 1}), false,
         {0xFFFFFFFF, 0xFFFFFFFF, INT64_MAX, 1, int64_t(1) << 52}},
        {"file", Joined({signature, type, header, Box("jp2c", stream)}), true, {640, 480, 6, 3, 80}},
        {"file, last box to the end", Joined({signature, type, header, Box("jp2c", stream, BoxSize::ToTheEnd)}),
         true, {640, 480, 6, 3, 80}},
        {"file, wide box sizes", Joined({signature, Box("ftyp", {}, BoxSize::Wide), Box("jp2c", stream, BoxSize::Wide)}),
         true, {640, 480, 6, 3, 80}},
        {"codestream read as a file", stream, true, none},
        {"file read as a codestream", Joined({signature, Box("jp2c", stream)}), false, none},
        {"file without a codestream box", Joined({signature, type, header}), true, none},
        {"box longer than the file", Joined({signature, overlong}), true, none},
        {"box shorter than its header", Joined({signature, Box("ftyp", {}), Bytes{0, 0, 0, 4, 'j', 'p', '2', 'c'}, stream}),
         true, none},
        {"coding style before the size", coding, false, none},
        {"cut short", cut, false, none},
        {"no tile width", Codestream({640, 480, 0, 0, 0, 256, 0, 0, 3}), false, none},
        {"no components", Codestream({640, 480, 0, 0, 256, 256, 0, 0, 0}), false, none},
        {"empty picture", Codestream({640, 480, 640, 0, 256, 256, 0, 0, 3}), false, none},
        {"tile grid after the picture's origin", Codestream({640, 480, 0, 0, 256, 256, 1, 0, 3}), false, none},
        {"first tile before the picture", Codestream({640, 480, 300, 0, 256, 256, 0, 0, 3}), false, none},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("layout");
        WriteBytes(path, c.bytes);
        InputFile file(path);
        ASSERT_TRUE(file.IsOpen());
        J2KLayout layout = none;
        const bool read = ReadJ2KLayout(file, c.jp2, layout);
        EXPECT_EQ(read, c.expected.width >= 0);
        if (read) {
            EXPECT_EQ(layout.width, c.expected.width);
            EXPECT_EQ(layout.height, c.expected.height);
            EXPECT_EQ(layout.tiles, c.expected.tiles);
            EXPECT_EQ(layout.components, c.expected.components);
            EXPECT_EQ(layout.maxTiles, c.expected.maxTiles);
        }
    }
}

// A file the fuzzer found and two made from it: a small picture's
// codestream whose size segment declares 23,816 x 64 pixels in tiles of
// 8 x 6, 32,747 tiles of three components, beyond the cap; 128 x 128
// pixels of one component in tiles of one pixel, 16,384 tiles, at the cap;
// and a row of 16,384 such pixels and tiles. The codec would set every tile
// up as it reads the header (hundreds of megabytes, seconds under the
// sanitizers) and then decode the picture with its tiles missing; the
// reader refuses each from the size segment. The first file declaring the
// size of its one tile, 8 x 6, is read.
TEST_F(J2KTest, TooManyOrTooSmallTilesAreRefusedFromTheSizeSegment)
{
    const struct {
        const char* file;
        J2KLayout declared;
    } cases[] = {
        {"many-tiles.j2k", {23816, 64, 32747, 3, 373}},
        {"tiny-tiles.j2k", {128, 128, 16384, 1, 4}},
        {"tiny-tiles-wide.j2k", {16384, 1, 16384, 1, 256}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes crafted = ReadBytes(JORL_SOURCE_DIR "/tests/fuzz/corpus/image_j2k_fuzzer/" + std::string(c.file));
        ASSERT_EQ(crafted.size(), 302u);
        WriteBytes(Path(c.file), crafted);
        {
            InputFile file(Path(c.file));
            J2KLayout layout;
            ASSERT_TRUE(ReadJ2KLayout(file, false, layout));
            EXPECT_EQ(layout.width, c.declared.width);
            EXPECT_EQ(layout.height, c.declared.height);
            EXPECT_EQ(layout.tiles, c.declared.tiles);
            EXPECT_EQ(layout.components, c.declared.components);
            EXPECT_EQ(layout.maxTiles, c.declared.maxTiles);
            EXPECT_TRUE(layout.tiles * layout.components > kMaxJ2KTileComponents || layout.tiles > layout.maxTiles);
        }
        EXPECT_EQ(ImageLib::ReadJ2K(Path(c.file)), nullptr);
    }

    Bytes small = ReadBytes(JORL_SOURCE_DIR "/tests/fuzz/corpus/image_j2k_fuzzer/many-tiles.j2k");
    const uint8_t size[8] = {0, 0, 0, 8, 0, 0, 0, 6};
    std::copy(size, size + 8, small.begin() + 8);
    WriteBytes(Path("small.j2k"), small);
    auto image = ImageLib::ReadJ2K(Path("small.j2k"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 8);
    EXPECT_EQ(image->GetHeight(), 6);
}

// Pictures in a few tiles, none far smaller than the picture, are read
// exactly; tiles far smaller than the picture are refused even when few.
TEST_F(J2KTest, OrdinaryTilesAreReadAndTinyOnesRefused)
{
    const struct {
        int width, height, components, tileSize; // 0: one tile, the picture's size
        bool read;
    } cases[] = {
        {200, 150, 3, 64, true},  // 4 x 3 tiles
        {100, 70, 1, 50, true},   // 2 x 2 tiles of 50, as many as tiles of 64 take
        {40, 30, 3, 0, true},     // one tile smaller than 64 x 64
        {128, 128, 1, 32, false}, // 16 tiles where tiles of 64 take 4
        {256, 16, 3, 16, false},  // 16 tiles where tiles of 64 x 16 take 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in tiles of " << c.tileSize);
        const Bytes samples = Samples(c.width, c.height, c.components);
        WriteRawJ2K(Path("tiled.j2k"), false, c.width, c.height, c.components, samples, c.tileSize);
        auto image = ImageLib::ReadJ2K(Path("tiled.j2k"));
        ASSERT_EQ(image != nullptr, c.read);
        if (!image)
            continue;
        ASSERT_EQ(image->GetWidth(), c.width);
        ASSERT_EQ(image->GetHeight(), c.height);
        for (int i = 0; i < c.width * c.height; ++i)
            ASSERT_EQ(image->GetBits()[i], PixelOf(samples, i, c.components)) << i;
    }
}
