#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "engine/image/ImageLib.h"

using namespace ImageTest;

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
        for (int i = 0; i < width * height; ++i) {
            const uint8_t* s = &samples[size_t(i * c.components)];
            const uint32_t want = c.components == 1
                                      ? 0xFF000000u | s[0] * 0x010101u
                                      : 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
            ASSERT_EQ(image->GetBits()[i], want) << i;
        }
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
