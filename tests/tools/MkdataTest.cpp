// The sample-data generator: its picture descriptions, the pictures they
// paint, and the tool end to end (deterministic, refusing bad data).
#include "tools/mkdata/PictureSpec.h"
#include "tests/engine/app/TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using MkData::ParsePictureSpec;
using MkData::PictureSpec;
using MkData::RenderPicture;

TEST(MkdataSpec, DescriptionsAreReadOrRefused)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("vgrad 1024x768 #34405c,#6a7388", &s, &error)) << error;
    EXPECT_EQ(s.mShape, "vgrad");
    EXPECT_EQ(s.mWidth, 1024);
    EXPECT_EQ(s.mHeight, 768);
    EXPECT_EQ(s.mColor, 0xFF34405Cu);
    EXPECT_EQ(s.mColor2, 0xFF6A7388u);
    ASSERT_TRUE(ParsePictureSpec("glow 48x48 #ffcc6680 cels:4", &s, &error)) << error;
    EXPECT_EQ(s.mColor, 0x80FFCC66u);
    EXPECT_EQ(s.mColor2, s.mColor);
    EXPECT_EQ(s.mCels, 4);

    for (const char* bad : {"", "rect", "rect 10x10", "blob 10x10 #ffffff", "rect 10 #ffffff", "rect 0x10 #ffffff",
                            "rect 10x-1 #ffffff", "rect 5000x10 #ffffff", "rect 10x10 ffffff", "rect 10x10 #fffff",
                            "rect 10x10 #ffffff,", "rect 10x10 #ffffff cels:0", "rect 10x10 #ffffff cels:65",
                            "rect 1000x10 #ffffff cels:5", "rect 10x10 #ffffff A label"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePictureSpec(bad, &s, &error));
        EXPECT_FALSE(error.empty());
    }
}

uint32_t Pixel(const ImageLib::Image& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

TEST(MkdataSpec, TheAlphaHugsTheShape)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("ellipse 40x20 #3a4c66", &s, &error));
    auto ellipse = RenderPicture(s);
    EXPECT_EQ(Pixel(*ellipse, 20, 10), 0xFF3A4C66u);
    EXPECT_EQ(Pixel(*ellipse, 0, 0), 0u);
    EXPECT_EQ(Pixel(*ellipse, 39, 19), 0u);

    ASSERT_TRUE(ParsePictureSpec("frame 30x30 #ffffff", &s, &error));
    auto frame = RenderPicture(s);
    EXPECT_EQ(Pixel(*frame, 2, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*frame, 15, 15), 0u);

    ASSERT_TRUE(ParsePictureSpec("arch 20x40 #808080", &s, &error));
    auto arch = RenderPicture(s);
    EXPECT_EQ(Pixel(*arch, 0, 0), 0u);
    EXPECT_EQ(Pixel(*arch, 10, 1), 0xFF808080u);
    EXPECT_EQ(Pixel(*arch, 0, 39), 0xFF808080u);

    ASSERT_TRUE(ParsePictureSpec("vgrad 4x11 #000000,#ff0000", &s, &error));
    auto gradient = RenderPicture(s);
    EXPECT_EQ(Pixel(*gradient, 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(*gradient, 1, 5), 0xFF800000u);
    EXPECT_EQ(Pixel(*gradient, 1, 10), 0xFFFF0000u);

    ASSERT_TRUE(ParsePictureSpec("glow 21x21 #ffffff", &s, &error));
    auto glow = RenderPicture(s);
    EXPECT_GT(Pixel(*glow, 10, 10) >> 24, 0xE0u);
    EXPECT_LT(Pixel(*glow, 15, 10) >> 24, 0x80u);
    EXPECT_EQ(Pixel(*glow, 0, 0), 0u);
}

TEST(MkdataSpec, AStripRepeatsTheShapeAlongItsColours)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("rect 10x8 #000000,#0000ff cels:3", &s, &error));
    auto strip = RenderPicture(s);
    ASSERT_EQ(strip->mWidth, 30);
    ASSERT_EQ(strip->mHeight, 8);
    EXPECT_EQ(Pixel(*strip, 5, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(*strip, 15, 4), 0xFF000080u);
    EXPECT_EQ(Pixel(*strip, 25, 4), 0xFF0000FFu);
    // The odd cel is smaller: its corner is mostly clear.
    EXPECT_LT(Pixel(*strip, 10, 0) >> 24, 0x40u);
    EXPECT_EQ(Pixel(*strip, 0, 0), 0xFF000000u);
}

class MkdataTool : public ::testing::Test {
protected:
    int Run(const std::string& out)
    {
        const std::string command = std::string(MKDATA_PATH) + " " + mFolder.Path() + "/data " + mFolder.Path() +
                                    "/assets.tsv " + out + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Write(const std::string& name, const std::string& text)
    {
        Jorl::Platform::MakeFolderTree(mFolder.Path() + "/data");
        std::ofstream(mFolder.Path() + "/" + name, std::ios::binary) << text;
    }

    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Jorl::Testing::TempFolder mFolder;
};

TEST_F(MkdataTool, TwoRunsGiveTheSameBytesForTheSceneAndTheTable)
{
    Write("data/S.xml", R"(<level><object name="a"><state img="data/S/a" gen="ellipse 30x20 #102030"/>
        <state img="data/S/a" gen="ellipse 30x20 #102030"/></object></level>)");
    Write("data/inventory.xml", R"(<inventory><item name="i" full="data/items/i" icon="data/items/i_icon"
        gen="rect 12x12 #ffffff"/></inventory>)");
    Write("assets.tsv", "# comment\n\ndata/menu/bar\t8x4\tvgrad #000000,#ffffff\t2\t\n");
    ASSERT_EQ(Run(mFolder.Path() + "/one"), 0);
    ASSERT_EQ(Run(mFolder.Path() + "/two"), 0);
    for (const char* file : {"data/S/a.png", "data/items/i.png", "data/items/i_icon.png", "data/menu/bar.png"}) {
        SCOPED_TRACE(file);
        const std::string one = Read(mFolder.Path() + "/one/" + file);
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(one, Read(mFolder.Path() + "/two/" + file));
    }
    auto bar = ImageLib::LoadImageFile(mFolder.Path() + "/one/data/menu/bar.png", false);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->mWidth, 16);
}

TEST_F(MkdataTool, BadDataFailsTheRun)
{
    const char* scenes[] = {
        R"(<level><object><state img="data/S/a" gen="blob 1x1 #000000"/></object></level>)",
        R"(<level><object><state gen="rect 1x1 #000000"/></object></level>)",
        R"(<level><object><state img="data/S/a" gen="rect 1x1 #000000"/><state img="data/S/a" gen="rect 2x2 #000000"/></object></level>)",
        R"(<level><object><state img="../outside" gen="rect 1x1 #000000"/></object></level>)",
    };
    Write("assets.tsv", "");
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        Write("data/S.xml", scene);
        EXPECT_EQ(Run(mFolder.Path() + "/out"), 1);
    }
    Write("data/S.xml", "<level/>");
    Write("assets.tsv", "data/x\t8x8\trect #000000\t1\tA label\n");
    EXPECT_EQ(Run(mFolder.Path() + "/out"), 1);
}

} // namespace
