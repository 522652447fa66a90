/*
 * Tests the PNG and JPEG codecs through their public read and write calls. The PNG tests cover
 * round trips and the compact writer's choice of colour type and bit depth. They also decode
 * hand-built layouts and check that broken, over-budget and fuzzer-found files are refused. The
 * JPEG tests compare decoding against libjpeg-turbo's own BGRA output, read truncated files, and
 * check that writers fail on a bad path or an empty image. Helpers from ImageFixtures.h write raw
 * files, so each reader is checked against bytes its own writer did not produce. Each CodecTest
 * works in its own TempFolder, so fixed file names never meet across tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include <png.h>
#include <zlib.h>

#include "ImageFixtures.h"
#include "engine/image/ImageLib.h"
#include "engine/platform/files/FileSystem.h"

using namespace ImageTest;

namespace {

// Each descriptor the process holds appears as an entry under /proc/self/fd. The iterator's own
// descriptor is counted as well, but equally on every call, so two counts differ only by files
// left open in between.
int OpenFileCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Takes width × height words from the start of the bits, so rows are assumed packed without
// padding: a 3 × 2 image gives 6 words.
std::vector<uint32_t> Words(const ImageLib::Image& image)
{
    return std::vector<uint32_t>(image.GetBits(), image.GetBits() + image.GetWidth() * image.GetHeight());
}

// An allocation failure is only recorded by EXPECT_TRUE, and the copy needs pixels to hold no more
// than width × height words.
std::unique_ptr<ImageLib::Image> MakeImage(int width, int height, const std::vector<uint32_t>& pixels)
{
    auto image = std::make_unique<ImageLib::Image>();
    EXPECT_TRUE(image->Allocate(width, height));
    std::copy(pixels.begin(), pixels.end(), image->GetBits());
    return image;
}

// Each channel within tolerance; alpha exact.
void ExpectNear(uint32_t got, uint32_t want, int tolerance)
{
    // Alpha has to survive exactly, while lossy JPEG coding may move each colour channel at shifts
    // 16, 8 and 0 by up to tolerance.
    EXPECT_EQ(got >> 24, want >> 24) << std::hex << got << " vs " << want;
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), tolerance)
            << std::hex << got << " vs " << want;
}

// mFolder gives each test a fresh directory, and Path names a file inside it.
class CodecTest : public ::testing::Test {
protected:
    TempFolder mFolder;
    std::string Path(const std::string& name) { return mFolder.File(name); }
};

} // namespace

TEST_F(CodecTest, PNGWriteThenReadGivesTheSameWords)
{
    // The words mix clear, half, opaque and nearly clear alpha with distinct channels, so a
    // swapped channel or premultiplied colour would change what is read back.
    const std::vector<uint32_t> pixels = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF, 0x01020304};
    ASSERT_TRUE(ImageLib::WritePNG(Path("a.png"), *MakeImage(3, 2, pixels)));
    auto image = ImageLib::ReadPNG(Path("a.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(Words(*image), pixels);
}

// The compact form picks the narrowest layout the words allow and reads
// back word for word: palettes of 1, 2, 4 and 8 bits (a row of 37 pixels
// ends part way through a byte), translucent palette entries, grey, grey
// with alpha, RGB and RGBA, with 256 and 257 colours on either side of the
// palette's limit. An alpha file in grey reads back as its plane.
TEST_F(CodecTest, PNGCompactFormKeepsEveryWordInTheNarrowestLayout)
{
    // 37 × 9 gives 333 pixels, enough for i % 257 to reach every one of its 257 values.
    constexpr int kWidth = 37, kHeight = 9;
    // In each case, colorType and bitDepth are the header values the compact writer must choose.
    // For example, "sixteen colours" at i = 3 gives 0x30000000 | 3 × 0x030507 = 0x30090F15. Its
    // sixteen distinct translucent words fit a 4-bit palette.
    struct Case {
        const char* name;
        std::function<uint32_t(int)> pixel; // by index, row after row
        int colorType;
        int bitDepth;
    } cases[] = {
        {"all clear", [](int) { return 0x00000000u; }, PNG_COLOR_TYPE_PALETTE, 1},
        {"a mask of black and white", [](int i) { return i % 3 ? 0xFFFFFFFFu : 0xFF000000u; },
         PNG_COLOR_TYPE_PALETTE, 1},
        {"four colours, two translucent",
         [](int i) { return std::array{0xFF102030u, 0x80405060u, 0x00000000u, 0xFFFFFF00u}[size_t(i % 4)]; },
         PNG_COLOR_TYPE_PALETTE, 2},
        {"sixteen colours", [](int i) { return uint32_t(i % 16) << 28 | uint32_t(i % 16) * 0x030507u; },
         PNG_COLOR_TYPE_PALETTE, 4},
        {"seventeen opaque greys", [](int i) { return 0xFF000000u | uint32_t(i % 17) * 0x0F0F0Fu; },
         PNG_COLOR_TYPE_GRAY, 8},
        {"256 colours", [](int i) { return 0xFF000000u | uint32_t(i % 256) << 4; }, PNG_COLOR_TYPE_PALETTE, 8},
        {"256 colours, some translucent", [](int i) { return uint32_t(i % 256) << 24 | 0x123456u; },
         PNG_COLOR_TYPE_PALETTE, 8},
        {"257 opaque colours", [](int i) { return 0xFF000000u | uint32_t(i % 257) << 4; }, PNG_COLOR_TYPE_RGB, 8},
        {"greys under many alphas", [](int i) { return uint32_t(i % 251) << 24 | uint32_t(i % 7) * 0x242424u; },
         PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"colours under many alphas", [](int i) { return uint32_t(i) * 0x9E3779B9u; }, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(kWidth * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels[size_t(i)] = c.pixel(i);
        // Every case overwrites the same file, so the checks below see only the current case.
        const std::string path = Path("compact.png");
        ASSERT_TRUE(ImageLib::WritePNG(path, *MakeImage(kWidth, kHeight, pixels), ImageLib::PNGForm::Compact))
            << c.name;
        const Bytes file = ReadBytes(path);
        // After the 8-byte signature, the IHDR length and type take 8 bytes, so width is at 16,
        // height at 20, bit depth at 24 and colour type at 25.
        ASSERT_GT(file.size(), 26u);
        EXPECT_EQ(int(file[25]), c.colorType) << c.name; // the header's colour type
        EXPECT_EQ(int(file[24]), c.bitDepth) << c.name;
        auto image = ImageLib::ReadPNG(path);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(Words(*image), pixels) << c.name;
        // Grey files can also be read as one byte per pixel. For a grey word, that byte equals the
        // low byte, as it does every colour channel.
        if (c.colorType == PNG_COLOR_TYPE_GRAY) {
            int width = 0, height = 0;
            auto plane = ImageLib::ReadPNGPlane(path, width, height);
            ASSERT_NE(plane, nullptr);
            for (int i = 0; i < kWidth * kHeight; ++i)
                ASSERT_EQ(plane[size_t(i)], uint8_t(pixels[size_t(i)])) << i;
        }
    }
}

TEST_F(CodecTest, PNGLayoutsComeOutAsPixelWords)
{
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<uint32_t> expected;
    };
    std::vector<Case> cases;
    {
        // The palette alpha list is shorter than the palette, so entry 1 stays opaque and comes
        // back as 0xFF405060.
        PngSpec s{2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{0, 1}}, {0x102030, 0x405060}, {0x00}};
        cases.push_back({"palette with transparency", s, {0x00102030, 0xFF405060}});
    }
    {
        PngSpec s{2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {{0x00, 0x7F}}, {}, {}};
        cases.push_back({"grey", s, {0xFF000000, 0xFF7F7F7F}});
    }
    {
        PngSpec s{2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{0x7F, 0x20, 0xFF, 0x80}}, {}, {}};
        // Each grey pixel is a pair of grey then alpha: 0x7F with 0x20 becomes 0x207F7F7F.
        cases.push_back({"grey with alpha", s, {0x207F7F7F, 0x80FFFFFF}});
    }
    {
        // Four 2-bit indices in one byte: 3 2 1 0.
        PngSpec s{4, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {{0xE4}}, {0x000001, 0x000002, 0x000003, 0x000004}, {}};
        // PNG puts the leftmost pixel in the high bits, so 0xE4, that is 11 10 01 00, yields
        // palette[3] = 0x000004 first.
        cases.push_back({"2-bit palette", s, {0xFF000004, 0xFF000003, 0xFF000002, 0xFF000001}});
    }
    {
        PngSpec s{2, 1, 8, PNG_COLOR_TYPE_RGB, false, {{1, 2, 3, 4, 5, 6}}, {}, {}};
        cases.push_back({"RGB", s, {0xFF010203, 0xFF040506}});
    }
    {
        PngSpec s{1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {{0x12, 0x99, 0x34, 0x99, 0x56, 0x99, 0x78, 0x99}}, {}, {}};
        // Samples are big-endian pairs, so the first byte of each pair survives (0x12, 0x34, 0x56
        // and alpha 0x78), and the 0x99 low bytes must vanish.
        cases.push_back({"16-bit RGBA keeps the high bytes", s, {0x78123456}});
    }
    {
        PngSpec s{2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {{0xAB, 0x01, 0x10, 0xFF}}, {}, {}};
        // 0x10FF comes back as 0x10, not 0x11, so the low byte is dropped rather than rounded.
        cases.push_back({"16-bit grey", s, {0xFFABABAB, 0xFF101010}});
    }
    {
        // Adam7 spreads a 5 × 5 picture over several passes. Each pixel's red, green and blue come
        // from x, y and x + y, so a pixel placed wrongly changes the words.
        PngSpec s{5, 5, 8, PNG_COLOR_TYPE_RGB, true, {}, {}, {}};
        std::vector<uint32_t> expected;
        for (int y = 0; y < 5; ++y) {
            Bytes row;
            for (int x = 0; x < 5; ++x) {
                row.insert(row.end(), {uint8_t(x * 40), uint8_t(y * 40), uint8_t(x + y)});
                expected.push_back(0xFF000000u | (uint32_t(x * 40) << 16) | (uint32_t(y * 40) << 8) | uint32_t(x + y));
            }
            s.rows.push_back(row);
        }
        cases.push_back({"interlaced", s, expected});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRawPNG(Path("c.png"), c.spec);
        auto image = ImageLib::ReadPNG(Path("c.png"));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Words(*image), c.expected);
    }
}

TEST_F(CodecTest, BrokenPNGGivesNullAndLeavesNoFileOpen)
{
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    ASSERT_TRUE(ImageLib::WritePNG(Path("good.png"), *MakeImage(64, 64, pixels)));
    const Bytes good = ReadBytes(Path("good.png"));

    // XOR with 0x5A changes all 40 bytes, so the data chunk's CRC no longer matches.
    Bytes corrupt = good;
    for (size_t i = 100; i < 140; ++i)
        corrupt[i] ^= 0x5A; // inside the image data
    // Half the file stops inside the image data, with no IEND chunk.
    Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
    Bytes notPng = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};

    // Comparing the count before and after the three failed reads shows that each failure closed
    // its file.
    const int before = OpenFileCount();
    for (const Bytes* bytes : {&corrupt, &cut, &notPng}) {
        WriteBytes(Path("bad.png"), *bytes);
        EXPECT_EQ(ImageLib::ReadPNG(Path("bad.png")), nullptr);
    }
    EXPECT_EQ(OpenFileCount(), before);

    // 64 × 63 is one row short of good.png's 4,096 pixels, so the budget alone refuses a file that
    // otherwise reads.
    ImageLib::SetMaxPixels(64 * 63);
    EXPECT_EQ(ImageLib::ReadPNG(Path("good.png")), nullptr);
    // The default budget must be restored, or later reads would still be held to 4,032 pixels.
    ImageLib::SetMaxPixels(ImageLib::kDefaultMaxPixels);
}

namespace {

// Builds a PNG chunk: big-endian length, four type bytes, the data and a CRC-32 over type and
// data. claimedLength may differ from data.size(), so a length field can disagree with the bytes
// that follow while the CRC still matches them.
Bytes Chunk(const char* type, const Bytes& data, uint32_t claimedLength)
{
    Bytes out;
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(claimedLength >> shift));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // zlib's crc32 is seeded with 0 and then continued over the data, giving one CRC across both
    // pieces.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), uInt(data.size()));
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(crc >> shift));
    return out;
}

Bytes Chunk(const char* type, const Bytes& data) { return Chunk(type, data, uint32_t(data.size())); }

// The most resident memory the process has used, in kilobytes.
long PeakKilobytes()
{
    // ru_maxrss is a high-water mark that never falls, so the difference between two readings
    // shows only growth past the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Chunks besides the pixels and their transparency are passed over unread:
// a picture carrying text and gamma chunks gives the same words.
TEST_F(CodecTest, PNGAncillaryChunksAreSkipped)
{
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF};
    ASSERT_TRUE(ImageLib::WritePNG(Path("plain.png"), *MakeImage(2, 2, pixels)));
    Bytes bytes = ReadBytes(Path("plain.png"));
    // That is 8 signature bytes plus IHDR's 25 (length 4, type 4, data 13, CRC 4), so the new
    // chunks go between IHDR and the first data chunk.
    const size_t afterHeader = 8 + 25;
    // A tEXt chunk holds a keyword, a zero byte and the text. Chunk gives both new chunks valid
    // CRCs, so the file differs from plain.png only by their presence.
    Bytes extra = Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    const Bytes gamma = Chunk("gAMA", {0, 0, 0xB1, 0x8F});
    extra.insert(extra.end(), gamma.begin(), gamma.end());
    bytes.insert(bytes.begin() + long(afterHeader), extra.begin(), extra.end());
    WriteBytes(Path("extra.png"), bytes);
    auto image = ImageLib::ReadPNG(Path("extra.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Words(*image), pixels);
}

// Files the fuzzer found: tiny pictures whose chunks claim near 2 GB, and
// a picture one pixel wide and very tall. Each is refused, and reading it
// takes no memory beyond the pixels the budget allows. Each runs in a
// fresh process, so the peak of its own memory use can be read.
TEST(CodecDeathTest, PNGReproducersAreRefusedCheaply)
{
    // The threadsafe style starts each child by re-running the binary instead of forking the
    // parent's current state. Each child's memory peak therefore starts from a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // JORL_SOURCE_DIR must expand to a string literal, since it is joined to the path by
    // adjacent-literal concatenation.
    const std::string corpus = JORL_SOURCE_DIR "/tests/fuzz/corpus/image_png_fuzzer/";
    TempFolder folder;
    // 1 x 2^24 grey pixels whose data ends after two rows: 64 MB of pixels,
    // and before, twice that again for a table of row pointers.
    const int tallHeight = 1 << 24;
    Bytes tall = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width 1 and height 2^24 are stored big-endian, followed by bit depth 8, colour type 0 (grey)
    // and zero for compression, filter and interlace.
    const Bytes header = Chunk("IHDR", {0, 0, 0, 1, uint8_t(tallHeight >> 24), uint8_t(tallHeight >> 16),
                                        uint8_t(tallHeight >> 8), uint8_t(tallHeight), 8, 0, 0, 0, 0});
    // Four zero bytes make two rows of one filter byte and one grey sample each, so the data ends
    // after row 2.
    const Bytef rows[4] = {};
    // 64 bytes leave ample room for compressing 4 bytes; compress updates compressedSize to the
    // real length, and the buffer is cut to it.
    Bytes compressed(64);
    uLongf compressedSize = uLongf(compressed.size());
    ASSERT_EQ(compress(compressed.data(), &compressedSize, rows, sizeof rows), Z_OK);
    compressed.resize(compressedSize);
    const Bytes data = Chunk("IDAT", compressed);
    tall.insert(tall.end(), header.begin(), header.end());
    tall.insert(tall.end(), data.begin(), data.end());
    WriteBytes(folder.File("tall.png"), tall);

    // Each case has 64 × 1024 KB of slack. tall.png is within its budget, so it also gets 4 × 2^24
    // / 1024 = 65,536 KB for its pixel words but nothing for a row-pointer table.
    const struct {
        std::string path;
        int64_t budget;
        long allowedKilobytes;
    } cases[] = {
        {corpus + "huge_text_chunk.png", ImageLib::kDefaultMaxPixels, 64 * 1024},
        {corpus + "huge_splt_chunk.png", ImageLib::kDefaultMaxPixels, 64 * 1024},
        {corpus + "tall_one_column.png", 1 << 20, 64 * 1024},
        {folder.File("tall.png"), tallHeight, 64 * 1024 + 4 * tallHeight / 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The block runs only in the child, and its exit code carries the verdict. The empty
        // pattern accepts any stderr, where the kilobytes used are printed.
        EXPECT_EXIT(
            {
                ImageLib::SetMaxPixels(c.budget);
                const long before = PeakKilobytes();
                const bool refused = ImageLib::ReadPNG(c.path) == nullptr;
                const long used = PeakKilobytes() - before;
                std::fprintf(stderr, "used %ld KB\n", used);
                // The child ran the test from its start and made a folder of
                // its own, which no destructor removes after _Exit.
                Jorl::Platform::DeleteTree(folder.Path());
                std::_Exit(refused && used < c.allowedKilobytes ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Grey and colour files are decoded by the library straight into the
// pixel words: the same words libjpeg-turbo gives for blue, green, red,
// alpha output, in pictures whose widths leave partial blocks.
TEST_F(CodecTest, JPEGDecodesAsTheLibraryWritesBGRA)
{
    // With height 23, which is not a multiple of 8 or 16, both widths leave partial blocks at the
    // bottom, and width 17 also leaves them at the right.
    for (int components : {1, 3}) {
        for (int width : {17, 64}) {
            SCOPED_TRACE(std::to_string(components) + " components, " + std::to_string(width) + " wide");
            const int height = 23;
            Bytes samples(size_t(width) * height * size_t(components));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = uint8_t((i * 37) ^ (i >> 5));
            WriteRawJPEG(Path("p.jpg"), width, height, components, samples, 85);

            auto ours = ImageLib::ReadJPEG(Path("p.jpg"));
            ASSERT_NE(ours, nullptr);
            size_t count = 0;
            const std::unique_ptr<uint32_t[]> theirs = DecodeJPEGToBGRA(Path("p.jpg"), &count);
            ASSERT_NE(theirs, nullptr);
            // The comparison is word for word, with no tolerance, so any difference in colour
            // conversion or channel order fails.
            EXPECT_EQ(Words(*ours), std::vector<uint32_t>(theirs.get(), theirs.get() + count));
        }
    }
}

TEST_F(CodecTest, JPEGGreyColourAndCMYK)
{
    // Every pixel is asserted to come back as exactly 0xFF909090.
    WriteRawJPEG(Path("grey.jpg"), 8, 8, 1, Bytes(64, 0x90));
    auto grey = ImageLib::ReadJPEG(Path("grey.jpg"));
    ASSERT_NE(grey, nullptr);
    for (uint32_t p : Words(*grey))
        ASSERT_EQ(p, 0xFF909090u);

    Bytes rgb;
    for (int i = 0; i < 64; ++i)
        rgb.insert(rgb.end(), {0xC0, 0x40, 0x20});
    WriteRawJPEG(Path("rgb.jpg"), 8, 8, 3, rgb);
    auto colour = ImageLib::ReadJPEG(Path("rgb.jpg"));
    ASSERT_NE(colour, nullptr);
    // Index 27 is row 3, column 3, inside the 8 × 8 block.
    ExpectNear(colour->GetBits()[27], 0xFFC04020, 3);

    // The library writes CMYK with the marker that means inverted inks.
    Bytes cmyk;
    for (int i = 0; i < 64; ++i)
        cmyk.insert(cmyk.end(), {0xFF, 0x80, 0x40, 0xC0});
    WriteRawJPEG(Path("cmyk.jpg"), 8, 8, 4, cmyk, 100);
    auto converted = ImageLib::ReadJPEG(Path("cmyk.jpg"));
    ASSERT_NE(converted, nullptr);
    // With inverted inks, each channel is the stored C, M or Y value times the stored K over 255:
    // 0xFF·0xC0/255 = 0xC0, 0x80·0xC0/255 ≈ 0x60 and 0x40·0xC0/255 ≈ 0x30.
    ExpectNear(converted->GetBits()[0], 0xFF000000u | (0xC0 << 16) | (0x60 << 8) | 0x30, 3);
}

TEST_F(CodecTest, JPEGEmptyCutAndWrittenFiles)
{
    WriteBytes(Path("empty.jpg"), {});
    EXPECT_EQ(ImageLib::ReadJPEG(Path("empty.jpg")), nullptr);
    WriteBytes(Path("junk.jpg"), {0x12, 0x34, 0x56});
    EXPECT_EQ(ImageLib::ReadJPEG(Path("junk.jpg")), nullptr);

    std::vector<uint32_t> pixels(48 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            pixels[size_t(y * 48 + x)] = (y < 16 ? 0x00204080u : 0x80E0C0A0u) | (x < 24 ? 0 : 0xFF000000u);
    ASSERT_TRUE(ImageLib::WriteJPEG(Path("w.jpg"), *MakeImage(48, 32, pixels)));
    auto written = ImageLib::ReadJPEG(Path("w.jpg"));
    ASSERT_NE(written, nullptr);
    ExpectNear(written->GetBits()[4 * 48 + 4], 0xFF204080, 6); // alpha dropped, colour kept
    ExpectNear(written->GetBits()[28 * 48 + 40], 0xFFE0C0A0, 6);

    // Cut halfway through the scan data.
    const Bytes whole = ReadBytes(Path("w.jpg"));
    size_t scan = 0;
    // The search looks for 0xFF 0xDA, the start-of-scan marker.
    while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 20, whole.size());
    // The cut falls halfway between the marker and the end of the file.
    WriteBytes(Path("cut.jpg"), Bytes(whole.begin(), whole.begin() + long(scan + (whole.size() - scan) / 2)));
    auto cut = ImageLib::ReadJPEG(Path("cut.jpg"));
    // A truncated scan still yields a full-size 48 × 32 picture.
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetWidth(), 48);
    EXPECT_EQ(cut->GetHeight(), 32);
}

TEST_F(CodecTest, WritersFailWithoutLeavingAFile)
{
    const auto image = MakeImage(2, 2, {1, 2, 3, 4});
    EXPECT_FALSE(ImageLib::WritePNG(Path("no/such/folder/a.png"), *image));
    EXPECT_FALSE(ImageLib::WriteJPEG(Path("no/such/folder/a.jpg"), *image));
    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::WritePNG(Path("empty.png"), empty));
    EXPECT_FALSE(ImageLib::WriteJPEG(Path("empty.jpg"), empty));
    // The folder must stay empty after every failure, including those for the empty image, which
    // has no pixels to write.
    EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));
}
