#include <gtest/gtest.h>

#include <filesystem>
#include <png.h>

#include "ImageFixtures.h"
#include "engine/image/ImageLib.h"
#include "engine/pak/PakInterface.h"
#include "tools/mkpak/PakWriter.h"

using namespace ImageTest;

namespace {

// A w x h TGA whose pixels are base + index.
Bytes CountingTGA(int width, int height, uint32_t base)
{
    std::vector<uint32_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(base + uint32_t(i));
    return MakeTGA(width, height, pixels);
}

// A w x h grey GIF whose every pixel has the given grey level.
Bytes GreyGIF(int width, int height, uint8_t grey)
{
    GifSpec spec;
    spec.width = width;
    spec.height = height;
    spec.globalColors = {0x000000, uint32_t(grey) * 0x010101u};
    spec.minCodeSize = 2;
    spec.indices.assign(size_t(width * height), 1);
    return MakeGIF(spec);
}

class LoadImageFileTest : public ::testing::Test {
protected:
    TempFolder mFolder;
    std::string Path(const std::string& name) { return mFolder.File(name); }
    void Write(const std::string& name, const Bytes& bytes) { WriteBytes(Path(name), bytes); }
};

} // namespace

TEST_F(LoadImageFileTest, ExtensionPicksTheReader)
{
    Write("door.tga", CountingTGA(2, 1, 0xFF000010));
    Write("door.gif", GreyGIF(3, 1, 0x40));
    std::filesystem::create_directory(Path("data.old"));
    Write("data.old/door.gif", GreyGIF(4, 1, 0x40));

    struct Case {
        const char* path;
        int width; // 0: nothing loads
    };
    const Case cases[] = {
        {"door.tga", 2},
        {"door.TGA", 2},          // opened with the table's lower case
        {"door.gif", 3},
        {"door", 2},              // every reader in turn: TGA first
        {"door.png", 0},          // only that reader
        {"door.jpeg", 0},         // no literal matches
        {"door.bmp", 0},
        {"data.old/door", 4},     // the dot before the separator is no extension
        {"data.old\\door", 4},    // the data's own separator
        {"missing", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto image = ImageLib::LoadImageFile(Path(c.path), false);
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetWidth(), c.width);
        }
    }
}

TEST_F(LoadImageFileTest, AlphaFileNamedEitherWayBecomesTheAlphaChannel)
{
    std::filesystem::create_directory(Path("pics"));
    Write("pics/door.tga", CountingTGA(3, 1, 0xFF102030));
    Write("pics/door_.gif", GreyGIF(3, 1, 0x22));

    auto suffixed = ImageLib::LoadImageFile(Path("pics/door"), true);
    ASSERT_NE(suffixed, nullptr);
    EXPECT_EQ(suffixed->GetBits()[0], 0x22102030u);
    EXPECT_EQ(suffixed->GetBits()[2], 0x22102032u);

    // "_door" wins over "door_" when both exist.
    Write("pics/_door.gif", GreyGIF(3, 1, 0x77));
    auto prefixed = ImageLib::LoadImageFile(Path("pics/door"), true);
    ASSERT_NE(prefixed, nullptr);
    EXPECT_EQ(prefixed->GetBits()[1], 0x77102031u);

    // With an extension only "_door.tga" is looked for; "door.tga_" matches
    // no reader.
    auto withExtension = ImageLib::LoadImageFile(Path("pics/door.tga"), true);
    ASSERT_NE(withExtension, nullptr);
    EXPECT_EQ(withExtension->GetBits()[0], 0xFF102030u);

    auto noLook = ImageLib::LoadImageFile(Path("pics/door"), false);
    ASSERT_NE(noLook, nullptr);
    EXPECT_EQ(noLook->GetBits()[0], 0xFF102030u);
}

TEST_F(LoadImageFileTest, AlphaFileOfAnotherSizeIsIgnored)
{
    for (auto [w, h] : {std::pair{4, 2}, std::pair{3, 3}}) {
        Write("door.tga", CountingTGA(3, 2, 0xFF000000));
        Write("_door.gif", GreyGIF(w, h, 0x10));
        auto image = ImageLib::LoadImageFile(Path("door"), true);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetBits()[0], 0xFF000000u);
    }
}

TEST_F(LoadImageFileTest, AlphaFileAloneTakesTheComposeColourBitsOnly)
{
    Write("_glow.gif", GreyGIF(2, 2, 0x99));
    auto white = ImageLib::LoadImageFile(Path("glow.gif"), true);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetWidth(), 2);
    EXPECT_EQ(white->GetBits()[3], 0x99FFFFFFu);

    auto tinted = ImageLib::LoadImageFile(Path("glow.gif"), true, 0xAB123456);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->GetBits()[0], 0x99123456u);

    EXPECT_EQ(ImageLib::LoadImageFile(Path("glow.gif"), false), nullptr);
}

// The usual alpha file is a PNG, read into the alpha a row at a time: every
// layout gives its grey level (the blue byte), an interlaced file as well
// as a plain one; a size that differs, or a file that fails half way, is
// handled as the whole read handles it (ignored; the next name is tried).
TEST_F(LoadImageFileTest, PNGAlphaFileGivesItsGreyLevelInEveryLayout)
{
    const int w = 5, h = 4;
    auto grey = [](int x, int y) { return uint8_t(x * 40 + y * 9 + 3); };
    PngSpec greySpec{w, h, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, {}};
    PngSpec rgbaSpec{w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {}, {}, {}};
    PngSpec wideSpec{w, h, 16, PNG_COLOR_TYPE_GRAY, false, {}, {}, {}};
    for (int y = 0; y < h; ++y) {
        Bytes g, rgba, wide;
        for (int x = 0; x < w; ++x) {
            g.push_back(grey(x, y));
            // Red, green and alpha differ: only blue is the level.
            rgba.insert(rgba.end(), {0x11, 0x22, grey(x, y), 0x80});
            wide.insert(wide.end(), {grey(x, y), 0x7F});
        }
        greySpec.rows.push_back(g);
        rgbaSpec.rows.push_back(rgba);
        wideSpec.rows.push_back(wide);
    }
    PngSpec interlacedSpec = greySpec;
    interlacedSpec.interlaced = true;

    struct Case {
        const char* name;
        PngSpec spec;
    };
    const Case cases[] = {
        {"grey", greySpec}, {"rgba", rgbaSpec}, {"16-bit grey", wideSpec}, {"interlaced", interlacedSpec}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("door.tga", CountingTGA(w, h, 0xFF000000));
        WriteRawPNG(Path("_door.png"), c.spec);
        auto image = ImageLib::LoadImageFile(Path("door"), true);
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image->GetBits()[y * w + x], (uint32_t(grey(x, y)) << 24) | uint32_t(y * w + x))
                    << x << "," << y;
    }

    // Another size: ignored, and "door_" is not looked at.
    Write("door_.gif", GreyGIF(w, h, 0x33));
    PngSpec narrow = greySpec;
    narrow.width = w - 1;
    for (Bytes& row : narrow.rows)
        row.pop_back();
    WriteRawPNG(Path("_door.png"), narrow);
    auto ignored = ImageLib::LoadImageFile(Path("door"), true);
    ASSERT_NE(ignored, nullptr);
    EXPECT_EQ(ignored->GetBits()[0], 0xFF000000u);

    // Cut short in its pixel data: not an alpha file, so "door_" is.
    WriteRawPNG(Path("_door.png"), greySpec);
    Bytes whole = ReadBytes(Path("_door.png"));
    whole.resize(whole.size() - 20);
    Write("_door.png", whole);
    auto next = ImageLib::LoadImageFile(Path("door"), true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetBits()[w * h - 1], 0x33000000u | uint32_t(w * h - 1));
}

TEST_F(LoadImageFileTest, ReadsPicturesAndAlphaFilesFromAnArchive)
{
    // Names inside the archive are relative; the picture is only in the pak.
    std::vector<Jorl::PakEntry> entries;
    entries.push_back({"imgpaktest\\Door.TGA", "", 0});
    Bytes tga = CountingTGA(2, 1, 0xFF000010);
    entries[0].mData.assign(tga.begin(), tga.end());
    Bytes alpha = GreyGIF(2, 1, 0x40);
    entries.push_back({"imgpaktest\\_door.gif", std::string(alpha.begin(), alpha.end()), 0});
    std::string archive, error;
    ASSERT_TRUE(Jorl::BuildPak(entries, &archive, &error)) << error;
    Write("images.pak", Bytes(archive.begin(), archive.end()));
    ASSERT_TRUE(gPakInterface->AddPakFile(Path("images.pak")));

    auto image = ImageLib::LoadImageFile("imgpaktest/door", true);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->mWidth, 2);
    EXPECT_EQ(image->mBits[0], 0x40000010u); // colour from the TGA, alpha from the GIF
    EXPECT_EQ(image->mBits[1], 0x40000011u);
    EXPECT_EQ(ImageLib::LoadImageFile("imgpaktest/missing.tga", true), nullptr);
}
