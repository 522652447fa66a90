/*
 * Tests the TGA and GIF readers on files from MakeTGA and MakeGIF, some edited by hand afterwards.
 * For TGA, it checks the one accepted layout, skipped ID and colour-map bytes, short files and the
 * pixel budget. For GIF, it checks colour tables, transparency, code sizes, interlacing, extra
 * frames, early ends and 16-bit sizes. Refusal shows as a null result, while a file that stops
 * early still gives a full-size image whose unread pixels are 0. TearDown restores the default
 * pixel budget after every test, so a lowered budget cannot reach the next one.
 */
#include <gtest/gtest.h>

#include <random>

#include "ImageFixtures.h"
#include "engine/image/ImageLib.h"

using namespace ImageTest;

namespace {

class ReaderTest : public ::testing::Test {
protected:
    TempFolder mFolder;
    // The file is written into the test's own folder, and its path is returned for the reader.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        WriteBytes(mFolder.File(name), bytes);
        return mFolder.File(name);
    }
    // TearDown runs even when an ASSERT ends the body early, so the budget is always restored.
    void TearDown() override { ImageLib::SetMaxPixels(ImageLib::kDefaultMaxPixels); }
};

std::vector<uint32_t> Words(const ImageLib::Image& image)
{
    return std::vector<uint32_t>(image.GetBits(), image.GetBits() + image.GetWidth() * image.GetHeight());
}

} // namespace

TEST_F(ReaderTest, TGAReadsTheOneAcceptedLayout)
{
    const std::vector<uint32_t> pixels = {0x80112233, 0xFF445566, 0x00778899, 0x01AABBCC};
    // With only its first three arguments, MakeTGA writes the layout the reader accepts: 32 bits
    // with descriptor 0x28, the top-left origin with 8 alpha bits.
    auto image = ImageLib::ReadTGA(Write("a.tga", MakeTGA(2, 2, pixels)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(Words(*image), pixels);

    struct Refused {
        const char* name;
        Bytes bytes;
    };
    // Each refused file differs from the accepted one in a single field: descriptor 0x08
    // (bottom-left origin), 24 bits, image type 10 (run-length) or image type 1 (colour-mapped).
    const Refused refused[] = {
        {"bottom-left origin", MakeTGA(2, 2, pixels, 32, 0x08)},
        {"24-bit", MakeTGA(2, 2, pixels, 24, 0x28)},
        {"run-length compressed", MakeTGA(2, 2, pixels, 32, 0x28, 10)},
        {"colour-mapped", MakeTGA(2, 2, pixels, 32, 0x28, 1)},
        {"empty file", {}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ImageLib::ReadTGA(Write("r.tga", r.bytes)), nullptr);
    }
}

TEST_F(ReaderTest, TGASkipsIdFieldAndColourMap)
{
    Bytes bytes = MakeTGA(2, 1, {0xFF010203, 0xFF040506});
    bytes[0] = 3;  // image ID length
    bytes[1] = 1;  // colour map present ...
    bytes[5] = 2;  // ... of 2 entries
    bytes[7] = 24; // of 3 bytes each
    // 3 ID bytes plus 2 colour-map entries of 3 bytes make 9 bytes after the 18-byte header, all
    // of which must be skipped to reach the pixels.
    bytes.insert(bytes.begin() + 18, {'I', 'D', '!', 1, 2, 3, 4, 5, 6});
    auto image = ImageLib::ReadTGA(Write("id.tga", bytes));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0xFF010203, 0xFF040506}));
}

TEST_F(ReaderTest, TGACutShortIsZeroFilledAndOversizeRefused)
{
    Bytes cut = MakeTGA(3, 1, {0xFF000001, 0xFF000002, 0xFF000003});
    // This keeps 18 header bytes, one whole pixel and two bytes of the next. Those two bytes are
    // the low half of 0xFF000002 as stored little-endian, giving 0x00000002.
    cut.resize(18 + 4 + 2);
    auto image = ImageLib::ReadTGA(Write("cut.tga", cut));
    ASSERT_NE(image, nullptr);
    // Half a pixel comes in as it stands; the rest stays 0.
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0xFF000001, 0x00000002, 0}));

    // Ending right after the height: depth and descriptor keep their preset.
    Bytes headerOnly = MakeTGA(2, 2, {});
    // Bytes 12 to 15 hold width and height, so stopping at 16 drops the depth at byte 16 and the
    // descriptor at byte 17.
    headerOnly.resize(16);
    auto preset = ImageLib::ReadTGA(Write("h.tga", headerOnly));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(Words(*preset), std::vector<uint32_t>(4, 0));

    // A budget of 100 refuses 11 × 10 = 110 pixels but accepts exactly 100, so the limit is
    // inclusive.
    ImageLib::SetMaxPixels(100);
    EXPECT_EQ(ImageLib::ReadTGA(Write("big.tga", MakeTGA(11, 10, {}))), nullptr);
    EXPECT_NE(ImageLib::ReadTGA(Write("ok.tga", MakeTGA(10, 10, {}))), nullptr);
}

TEST_F(ReaderTest, GIFCases)
{
    const std::vector<uint32_t> colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                          0x101010, 0x202020, 0x303030, 0x404040};
    // Colours in a GIF table carry no alpha, so each decoded word has alpha 0xFF.
    auto word = [&](int index) { return 0xFF000000u | colors[size_t(index)]; };
    struct Case {
        const char* name;
        GifSpec spec;
        std::vector<uint32_t> expected; // empty: refused
    };
    // A minimum code size of 3 covers the eight-colour global table.
    auto spec = [&](int w, int h, std::vector<uint8_t> indices) {
        GifSpec s;
        s.width = w;
        s.height = h;
        s.globalColors = colors;
        s.minCodeSize = 3;
        s.indices = std::move(indices);
        return s;
    };
    std::vector<Case> cases;
    cases.push_back({"global table", spec(3, 2, {0, 1, 2, 3, 3, 3}),
                     {word(0), word(1), word(2), word(3), word(3), word(3)}});
    {
        GifSpec s = spec(2, 2, {5, 1, 5, 5});
        s.transparentIndex = 5;
        // The transparent index gives a word of 0, not the table colour with alpha cleared.
        cases.push_back({"transparent index 5", s, {0, word(1), 0, 0}});
    }
    {
        GifSpec s = spec(2, 1, {0, 1});
        s.localColors = {0x123456, 0x654321};
        s.globalColors.clear();
        s.minCodeSize = 2;
        cases.push_back({"only a local table", s, {0xFF123456, 0xFF654321}});
    }
    {
        GifSpec s = spec(2, 1, {1, 6});
        s.globalColors = {0xAAAAAA, 0xBBBBBB}; // 6 lies past the table
        // An index past a two-entry table leaves its pixel at 0 rather than refusing the file.
        cases.push_back({"index past the table", s, {0xFFBBBBBB, 0}});
    }
    {
        GifSpec s = spec(2, 1, {0, 0});
        s.version = "GIF87a";
        cases.push_back({"version 87a", s, {word(0), word(0)}});
    }
    {
        GifSpec s = spec(2, 1, {0, 0});
        s.version = "GIF88a";
        cases.push_back({"version 88a", s, {}});
    }
    cases.push_back({"zero width", spec(0, 2, {}), {}});
    {
        GifSpec s = spec(2, 1, {0, 0});
        s.minCodeSize = 12;
        cases.push_back({"minimum code size 12", s, {}});
    }
    {
        GifSpec s = spec(3, 1, {4, 7, 2});
        s.minCodeSize = 11; // largest that fits the tables
        cases.push_back({"minimum code size 11", s, {word(4), word(7), word(2)}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ImageLib::ReadGIF(Write("c.gif", MakeGIF(c.spec)));
        // An empty expected list marks a case that must be refused.
        if (c.expected.empty()) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Words(*image), c.expected);
    }
}

TEST_F(ReaderTest, GIFInterlacedRowsLandEachOnce)
{
    // Heights from 1 to 17 include pictures too short to fill some interlace passes.
    for (int height : {1, 2, 3, 5, 8, 9, 17}) {
        SCOPED_TRACE(height);
        GifSpec s;
        s.width = 2;
        s.height = height;
        s.interlaced = true;
        s.minCodeSize = 5;
        for (int i = 0; i < 32; ++i)
            s.globalColors.push_back(0x010000u * uint32_t(i + 1));
        for (int row : InterlacedRowOrder(height))
            s.indices.insert(s.indices.end(), {uint8_t(row), uint8_t(row)});
        auto image = ImageLib::ReadGIF(Write("i.gif", MakeGIF(s)));
        ASSERT_NE(image, nullptr);
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(image->GetBits()[row * 2 + 1], 0xFF000000u | (0x010000u * uint32_t(row + 1))) << row;
    }
}

TEST_F(ReaderTest, GIFFirstFrameOnlyAndBlocksBeforeIt)
{
    GifSpec first;
    first.width = 2;
    first.height = 1;
    first.globalColors = {0x111111, 0x222222};
    first.minCodeSize = 2;
    first.indices = {1, 0};
    Bytes bytes = MakeGIF(first);
    // Byte 6 is the low byte of the logical screen width. The picture must keep the width of its
    // image descriptor.
    bytes[6] = 50; // logical screen larger than the image
    // A comment before the image and a second frame after it.
    const Bytes comment = {0x21, 0xFE, 3, 'a', 'b', 'c', 0};
    // 13 bytes of header and screen descriptor plus 2 colours × 3 bytes put the first image
    // descriptor at 19.
    const size_t imageStart = 13 + 2 * 3;
    bytes.insert(bytes.begin() + long(imageStart), comment.begin(), comment.end());
    bytes.pop_back(); // trailer
    GifSpec second = first;
    second.width = 5;
    const Bytes more = MakeGIF(second);
    // The second frame is copied from its image descriptor through its trailer, so the file ends
    // properly after two frames.
    bytes.insert(bytes.end(), more.begin() + long(imageStart), more.end());

    auto image = ImageLib::ReadGIF(Write("anim.gif", bytes));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0xFF222222, 0xFF111111}));

    // A header, a 1 × 1 screen and three zero bytes are followed at once by the trailer ';', so
    // there is no image to read.
    Bytes trailerFirst = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    EXPECT_EQ(ImageLib::ReadGIF(Write("t.gif", trailerFirst)), nullptr);
}

TEST_F(ReaderTest, GIFEarlyEndsKeepWhatWasDecoded)
{
    // A fixed seed makes the random indices, and with them the compressed stream, the same on
    // every run.
    std::mt19937 random(7);
    GifSpec s;
    s.width = 160;
    s.height = 160;
    s.minCodeSize = 8;
    for (uint32_t i = 0; i < 256; ++i)
        s.globalColors.push_back(i);
    for (int i = 0; i < s.width * s.height; ++i)
        s.indices.push_back(uint8_t(random() & 0xFF));
    std::vector<uint32_t> expected;
    for (uint8_t index : s.indices)
        expected.push_back(0xFF000000u | index);

    auto whole = ImageLib::ReadGIF(Write("whole.gif", MakeGIF(s)));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Words(*whole), expected);

    // The table fills without a clear code: decoding stops there.
    s.clearWhenFull = false;
    auto full = ImageLib::ReadGIF(Write("full.gif", MakeGIF(s)));
    ASSERT_NE(full, nullptr);
    const std::vector<uint32_t> got = Words(*full);
    size_t decoded = 0;
    // Every decoded word has alpha 0xFF and so is never 0, which makes the first 0 mark where
    // decoding stopped.
    while (decoded < got.size() && got[decoded] != 0)
        ++decoded;
    EXPECT_GT(decoded, 3000u);
    // The decoder must stop short of all 25,600 pixels yet after more than 3,000.
    EXPECT_LT(decoded, got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(decoded), expected.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + long(decoded), got.end(), [](uint32_t p) { return p == 0; }));

    // A file cut in its data: the rest of the picture stays 0.
    s.clearWhenFull = true;
    Bytes cut = MakeGIF(s);
    // Halving the file ends it inside the data, so the first pixel is decoded and the last stays
    // 0.
    cut.resize(cut.size() / 2);
    auto partial = ImageLib::ReadGIF(Write("cut.gif", cut));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->GetBits()[0], expected[0]);
    EXPECT_EQ(partial->GetBits()[160 * 160 - 1], 0u);
}

TEST_F(ReaderTest, GIFSizesAreUnsignedAndCapped)
{
    GifSpec s;
    // 0x9000 is 36,864, which read as a signed 16-bit value would be negative.
    s.width = 0x9000; // negative as a signed 16-bit number
    s.height = 1;
    s.globalColors = {0x000000, 0xABCDEF};
    s.minCodeSize = 2;
    s.indices.assign(0x9000, 1);
    const std::string path = Write("wide.gif", MakeGIF(s));
    auto image = ImageLib::ReadGIF(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 0x9000);
    EXPECT_EQ(image->GetBits()[0x9000 - 1], 0xFFABCDEFu);

    // One pixel under the picture's 36,864 is enough for the budget to refuse it.
    ImageLib::SetMaxPixels(0x9000 - 1);
    EXPECT_EQ(ImageLib::ReadGIF(path), nullptr);
}
