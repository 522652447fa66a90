// Resource lists read from XML sections: defaults, ids and attributes, each
// reading error with its line and file, step loading of a group with its
// images, sounds and fonts, alpha images and grids, records sharing one
// picture, the getters and deleting a group.
#include "TestApp.h"

#include "engine/app/ResourceManager.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/font/SysFont.h"
#include "tests/engine/font/FontFixtures.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/sound/SoundManager.h"
#include "engine/xml/XMLParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>

namespace Jorl {
namespace {

using Testing::ScopedHomes;
using Testing::TempFolder;
using Testing::TestApp;

// Sound ids that a test can run out of, and files that a test can make missing.
class FakeSounds : public SoundManager {
public:
    // Names of loaded sounds by id, with the base volume and pan the loader set for each id, so
    // the tests can read what loading did.
    std::map<int, std::string> mLoaded;
    std::map<int, double> mVolumes;
    std::map<int, int> mPans;
    // LoadSound refuses any name in mMissing, which stands for a file that is absent.
    // GetFreeSoundId searches only ids below mLimit, so a limit of 0 makes every request fail.
    std::set<std::string> mMissing;
    int mLimit = kMaxSounds;

    bool IsInitialized() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSound(uint32_t id, const std::string& name) override
    {
        if (mMissing.count(name))
            return false;
        mLoaded[int(id)] = name;
        return true;
    }
    void ReleaseSound(uint32_t id) override { mLoaded.erase(int(id)); }
    void SetVolume(double) override {}
    // The comma operator stores the volume and then returns true.
    bool SetBaseVolume(uint32_t id, double volume) override { return mVolumes[int(id)] = volume, true; }
    bool SetBasePan(uint32_t id, int pan) override { return mPans[int(id)] = pan, true; }
    SoundInstance* CreateSoundInstance(uint32_t) override { return nullptr; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    double GetMasterVolume() override { return 1; }
    void SetMasterVolume(double) override {}
    void Reserved() override {}
    void SetCooperativeWindow(Platform::WindowHandle, bool) override {}
    void StopAllSounds() override {}
    // Returns the lowest id below mLimit that is not in mLoaded, or -1 when all are taken.
    // ReleaseSound erases the entry, so a released id becomes free again.
    int GetFreeSoundId() override
    {
        for (int id = 0; id < mLimit; ++id)
            if (!mLoaded.count(id))
                return id;
        return -1;
    }
    int CountLoadedSounds() override { return int(mLoaded.size()); }
};

class ResourceManagerTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the home and temporary folders
    // outlive the application.
    ScopedHomes homes;
    TempFolder folder;
    std::string oldFolder;
    TestApp app;
    // Only a raw pointer is kept, because SetUp hands the object to the application, which deletes
    // it.
    FakeSounds* sounds = new FakeSounds;
    std::unique_ptr<ResourceManager> rm;

    void SetUp() override
    {
        // The temporary folder becomes the current folder, so relative paths in the lists and the
        // written files resolve there. TearDown destroys the manager before restoring the old
        // folder.
        oldFolder = Platform::CurrentFolder();
        Platform::ChangeFolder(folder.Path());
        app.mSoundManager = sounds; // the application deletes it
        // Several tests replace rm with a fresh manager to start from an empty state, because
        // errors and records persist in a manager.
        rm = std::make_unique<ResourceManager>(&app);
    }
    void TearDown() override
    {
        rm.reset();
        Platform::ChangeFolder(oldFolder);
    }

    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode writes the text byte for byte, which the UTF-16 font files need.
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A picture of one colour, or of the given pixels.
    void WritePicture(const std::string& name, int w, int h, uint32_t argb)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(w, h));
        // Every pixel gets the same ARGB value; the size_t product avoids int overflow on the
        // count.
        std::fill_n(image.GetBits(), size_t(w) * size_t(h), argb);
        ASSERT_TRUE(ImageLib::WritePNG(name, image));
    }

    // Reads the first section of the list into the group.
    bool Read(const std::string& xml, const std::string& group = "main")
    {
        // StartLoadingGroup picks the group that new records join and also clears the error. The
        // token loop skips to the root element's start tag, so ReadSection reads its children.
        // mParser is cleared afterwards because the parser is local.
        Write("res.xml", xml);
        XMLParser parser;
        if (!parser.Open("res.xml"))
            return false;
        rm->mParser = &parser;
        rm->StartLoadingGroup(group);
        XMLToken token;
        while (parser.NextToken(&token) && token.mType != XMLToken::TYPE_START) {
        }
        const bool ok = rm->ReadSection();
        rm->mParser = nullptr;
        return ok;
    }

    ResourceManager::ImageRes* Image(const std::string& id)
    {
        // Returns nullptr when no image record has this id.
        auto it = rm->mImageMap.find(id);
        return it == rm->mImageMap.end() ? nullptr : static_cast<ResourceManager::ImageRes*>(it->second);
    }
    template <typename Res>
    Res* Record(ResourceManager::ResMap& map, const std::string& id)
    {
        // Same lookup for any map; the caller names the record type to cast to.
        auto it = map.find(id);
        return it == map.end() ? nullptr : static_cast<Res*>(it->second);
    }
};

TEST_F(ResourceManagerTest, TheApplicationOwnsOne)
{
    // The TestApp makes a manager of its own, distinct from rm, that points back to it.
    EXPECT_NE(app.mResourceManager, nullptr);
    EXPECT_EQ(app.mResourceManager->mApplication, &app);
}

TEST_F(ResourceManagerTest, DefaultsIdsAndAttributesOfEachElement)
{
    // SetDefaults supplies a path prefix and an id prefix for the elements after it, until the
    // next SetDefaults. Without an id, the id is the prefix plus the file name without folder or
    // extension, so "pics/Button.png" becomes "IMG_Button". The backslash in the path prefix comes
    // out as '/'.
    ASSERT_TRUE(Read(R"(<Resources>
  <SetDefaults path="images\" idprefix="IMG_"/>
  <Image path="pics/Button.png"/>
  <Image id="Named" path="pics/x.png" nopal="0" a4r4g4b4="" ddsurface="" minsubdivide="" nobits2d=""
         alphaimage="a.png" alphagrid="g.png" variant="small" alphacolor="ff8000" rows="2" cols="3"/>
  <Image id="Anim" path="!program" anim="LOOP" framedelay="5" begindelay="7" enddelay="9" total="4"
         perframedelay="1,2,3,4" framemap="3,2,1,0"/>
  <SetDefaults path="" idprefix="S_/"/>
  <Sound path="snd/click" volume="0.25" pan="-300"/>
  <Font path="!sys:Arial" size="12" bold="" shadow=""/>
  <Font id="Big" path="fonts/big.txt" image="fonts/big.png" tags="a, b"/>
</Resources>)"));
    // The error text is streamed so a failure shows why.
    EXPECT_FALSE(rm->HadError()) << rm->GetErrorText();

    auto* button = Image("IMG_Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mPath, "images/pics/Button.png");
    EXPECT_EQ(button->mGroup, "main");
    // Defaults without attributes: palettised, one row, one frame, white alpha colour, no
    // animation.
    EXPECT_TRUE(button->mPalettise);
    EXPECT_EQ(button->mRows, 1);
    EXPECT_EQ(button->mTotal, 1);
    EXPECT_EQ(button->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(button->mAnimation.mKind, CelAnimation::KIND_NONE);

    auto* named = Image("IMG_Named");
    ASSERT_NE(named, nullptr);
    // Flags count by presence, so nopal="0" still turns palettising off.
    EXPECT_FALSE(named->mPalettise) << "a flag counts whatever its value";
    EXPECT_TRUE(named->mA4R4G4B4);
    EXPECT_FALSE(named->mA8R8G8B8);
    EXPECT_TRUE(named->mDDSurface);
    EXPECT_TRUE(named->mMinSubdivide);
    EXPECT_TRUE(named->mNoBits) << "nobits2d while drawing without 3-D";
    // Alpha image and grid paths take the default path prefix, as the image path does.
    EXPECT_EQ(named->mAlphaImagePath, "images/a.png");
    EXPECT_EQ(named->mAlphaGridPath, "images/g.png");
    EXPECT_EQ(named->mVariant, "small");
    EXPECT_EQ(named->mAlphaColor, 0xFF8000u);
    EXPECT_EQ(named->mRows, 2);
    EXPECT_EQ(named->mCols, 3);
    // total defaults to rows times columns: 2 × 3 = 6.
    EXPECT_EQ(named->mTotal, 6);
    EXPECT_EQ(named->mAttributes.at(L"variant"), L"small");

    auto* anim = Image("IMG_Anim");
    ASSERT_NE(anim, nullptr);
    // "!program" is kept as the path and marks a picture the program supplies rather than a file.
    EXPECT_TRUE(anim->mFromProgram);
    EXPECT_EQ(anim->mPath, "!program");
    EXPECT_EQ(anim->mAnimation.mKind, CelAnimation::KIND_LOOP);
    EXPECT_EQ(anim->mAnimation.mFrameDelay, 5);
    EXPECT_EQ(anim->mAnimation.mFrameMap, (std::vector<int>{3, 2, 1, 0}));
    // perframedelay "1,2,3,4" becomes {7, 2, 3, 9}: begindelay 7 replaces the first frame's delay
    // and enddelay 9 the last frame's.
    EXPECT_EQ(anim->mAnimation.mPerFrameDelays, (std::vector<int>{7, 2, 3, 9}));

    auto* sound = Record<ResourceManager::SoundRes>(rm->mSoundMap, "S_click");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->mPath, "snd/click") << "an empty default path adds nothing";
    EXPECT_DOUBLE_EQ(sound->mVolume, 0.25);
    EXPECT_EQ(sound->mPan, -300);

    auto* sys = Record<ResourceManager::FontRes>(rm->mFontMap, "S_!sys:Arial");
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mSysFont);
    // The "!sys:" prefix is stripped from the path and marks a system font; the id keeps the whole
    // path.
    EXPECT_EQ(sys->mPath, "Arial");
    EXPECT_EQ(sys->mSize, 12);
    EXPECT_TRUE(sys->mBold);
    EXPECT_TRUE(sys->mShadow);
    EXPECT_FALSE(sys->mItalic);
    auto* big = Record<ResourceManager::FontRes>(rm->mFontMap, "S_Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->mImagePath, "fonts/big.png") << "a font's picture takes no default path";
    EXPECT_EQ(big->mTags, "a, b");

    // Every record read is in its group's list, in order.
    EXPECT_EQ(rm->mGroupLists["main"].size(), 6u);
    // Six records: three images, one sound and two fonts, with Button first.
    EXPECT_EQ(rm->mGroupLists["main"].front(), button);
}

TEST_F(ResourceManagerTest, EachReadingErrorWithItsLineAndFile)
{
    struct Case {
        const char* body; // the section's content, starting on line 2
        std::string error;
        int line;
    };
    const Case cases[] = {
        {R"(<Image id="a"/>)", "No path specified.", 2},
        {"<Image path=\"\"/>", "No path specified.", 2},
        {"<Image path=\"a.png\"/>\n<Image id=\"a\" path=\"b.png\"/>", "Resource already defined.", 3},
        {R"(<Image path="a.png" anim="bounce"/>)", "Invalid animation type.", 2},
        {R"(<Image path="a.png" rows="0"/>)", "Rows and cols must be at least 1.", 2},
        {R"(<Image path="a.png" cols="-2"/>)", "Rows and cols must be at least 1.", 2},
        {R"(<Image path="a.png" anim="once" total="100000"/>)", "Too many animation frames.", 2},
        // A cycle whose delays add up past an int.
        {R"(<Image path="a.png" anim="loop" cols="4" framedelay="1073741824"/>)", "Animation too long.", 2},
        {R"(<Image path="a.png" anim="once" cols="2" perframedelay="2147483647,1"/>)", "Animation too long.", 2},
        {R"(<Font path="!sys:Arial"/>)", "SysFont needs point size", 2},
        {R"(<Font path="!sys:Arial" size="0"/>)", "SysFont needs point size", 2},
        {"\n<Bogus/>", "Invalid Section 'Bogus'", 3},
        // Text ends where the next tag starts.
        {"hello", "Element Not Expected 'hello'", 3},
        {"\n\n\n\n\n\n\n\n\n\n<Image/>", "No path specified.", 12},
        {R"(<Image path="a.png"><Sound path="b"/></Image>)", "Unexpected element found.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh manager per case, since the first error stays until cleared and would hide the
        // next case's.
        rm = std::make_unique<ResourceManager>(&app);
        EXPECT_FALSE(Read(std::string("<Resources>\n") + c.body + "\n</Resources>\n"));
        EXPECT_TRUE(rm->HadError());
        // The format is "<error> on Line <n> in File 'res.xml'".
        EXPECT_EQ(rm->GetErrorText(), c.error + " on Line " + std::to_string(c.line) + " in File 'res.xml'");
    }
}

TEST_F(ResourceManagerTest, RecordsAfterAnErrorStayAsTheyWere)
{
    // A duplicate is discarded; a record whose attributes fail stays defined
    // with the cel layout that drawing can use.
    EXPECT_FALSE(Read(R"(<R><Image path="a.png" rows="3"/><Image path="x/a.png" rows="5"/></R>)"));
    // "x/a.png" also yields id "a", so the second record is discarded: rows stay 3 and the group
    // list keeps one entry.
    EXPECT_EQ(rm->mImageMap.size(), 1u);
    EXPECT_EQ(Image("a")->mRows, 3);
    EXPECT_EQ(rm->mGroupLists["main"].size(), 1u);

    rm = std::make_unique<ResourceManager>(&app);
    // rows="0" fails, yet the record stays with 1 × 1 cels, ignoring cols="4".
    EXPECT_FALSE(Read(R"(<R><Image path="b.png" rows="0" cols="4"/></R>)"));
    ASSERT_NE(Image("b"), nullptr);
    EXPECT_EQ(Image("b")->mRows, 1);
    EXPECT_EQ(Image("b")->mCols, 1);

    rm = std::make_unique<ResourceManager>(&app);
    // An unknown animation type still leaves the record defined.
    EXPECT_FALSE(Read(R"(<R><Image path="c.png" anim="sometimes"/></R>)"));
    EXPECT_NE(Image("c"), nullptr);

    // Only the first error is kept until it is cleared.
    rm->Fail("later");
    EXPECT_EQ(rm->GetErrorText(), "Invalid animation type. on Line 1 in File 'res.xml'");
}

TEST_F(ResourceManagerTest, ARedefinitionWhenAllowedUpdatesTheRecord)
{
    // With redefinition allowed, the second element updates the same record's path and rows and is
    // not added to the group list again.
    rm->mAllowRedefinition = true;
    ASSERT_TRUE(Read(R"(<R><Image id="a" path="one.png"/><Image id="a" path="two.png" rows="2"/></R>)"))
        << rm->GetErrorText();
    EXPECT_EQ(rm->mImageMap.size(), 1u);
    EXPECT_EQ(Image("a")->mPath, "two.png");
    EXPECT_EQ(Image("a")->mRows, 2);
    EXPECT_EQ(rm->mGroupLists["main"].size(), 1u);
}

TEST(ResourceManagerParse, IntegerLists)
{
    struct Case {
        const wchar_t* text;
        std::vector<int> list;
    };
    // The list is replaced, not appended to, so the 42 goes. Items split on commas, and spaces
    // around numbers are skipped. A non-number gives 0, an empty text gives one 0, and a trailing
    // comma a trailing 0. In "+8 9" the text after 8 is ignored, and an overflowing item clamps to
    // INT_MAX.
    const Case cases[] = {
        {L"1,2,3", {1, 2, 3}},
        {L" 4, -5 ,x", {4, -5, 0}},
        {L"", {0}},
        {L"7,", {7, 0}},
        {L"+8 9,99999999999", {8, INT_MAX}},
    };
    for (const Case& c : cases) {
        std::vector<int> list{42};
        ParseIntList(c.text, list);
        EXPECT_EQ(list, c.list) << std::wstring(c.text).size();
    }
}

TEST_F(ResourceManagerTest, AGroupLoadsOneResourcePerStepAndOnlyOnce)
{
    // 8 × 4 pixels split into 2 × 2 cels, which gives the four loop frames.
    WritePicture("one.png", 8, 4, 0xFF112233);
    // The font file is UTF-16 text with one command.
    Write("font.txt", FontTest::Utf16(L"SetDefaultPointSize 12"));
    // Six records, but the "!program" image has nothing to load, which leaves five steps. The tags
    // mix a comma and a tab.
    ASSERT_TRUE(Read(R"(<R>
  <Image path="one.png" rows="2" cols="2" anim="loop" a8r8g8b8=""/>
  <Image id="prog" path="!program"/>
  <Sound path="click" volume="0.5" pan="20"/>
  <Font path="font.txt" tags="bold, big	small"/>
  <Font id="copy" path="!ref:font"/>
  <Font id="sys" path="!sys:Serif" size="9" italic=""/>
</R>)")) << rm->GetErrorText();

    // LoadNextResource loads one resource per call and returns false when none is left.
    rm->StartLoadingGroup("main");
    int steps = 0;
    while (rm->LoadNextResource())
        ++steps;
    EXPECT_EQ(steps, 5) << rm->GetErrorText();
    EXPECT_FALSE(rm->HadError());

    SharedImageHandle image = rm->GetImageOrThrow("one");
    auto* dd = image.GetDDImage();
    ASSERT_NE(dd, nullptr);
    EXPECT_EQ(dd->mWidth, 8);
    EXPECT_EQ(dd->mCelRows, 2);
    EXPECT_EQ(dd->mCelColumns, 2);
    ASSERT_NE(dd->mAnimation, nullptr);
    EXPECT_EQ(dd->mAnimation->mKind, CelAnimation::KIND_LOOP);
    EXPECT_EQ(dd->mAnimation->mFrameCount, 4);
    EXPECT_TRUE(dd->mTextureFlags & MemoryImage::TEXTURE_A8R8G8B8);
    EXPECT_FALSE(dd->mReleaseBitsWish);

    const int id = rm->GetSoundOrThrow("click");
    EXPECT_EQ(sounds->mLoaded.at(id), "click");
    EXPECT_DOUBLE_EQ(sounds->mVolumes.at(id), 0.5);
    EXPECT_EQ(sounds->mPans.at(id), 20);

    auto* font = dynamic_cast<ImageFont*>(rm->GetFontOrThrow("font"));
    ASSERT_NE(font, nullptr);
    // Tags split on commas and whitespace (the tab too) and are upper-cased.
    EXPECT_EQ(font->mTags, (std::vector<std::string>{"BOLD", "BIG", "SMALL"}));
    // "!ref:font" yields an ImageFont of its own, built from the font with id "font".
    EXPECT_NE(rm->GetFontOrThrow("copy"), font) << "a copy of its own";
    EXPECT_NE(dynamic_cast<ImageFont*>(rm->GetFontOrThrow("copy")), nullptr);
    auto* sys = dynamic_cast<SysFont*>(rm->GetFontOrThrow("sys"));
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->mFace, "Serif");
    EXPECT_EQ(sys->mPointSize, 9);
    EXPECT_TRUE(sys->mItalic);

    // A second load finds everything loaded.
    EXPECT_TRUE(rm->LoadGroup("main"));
    EXPECT_EQ(rm->GetSoundOrThrow("click"), id);
    EXPECT_EQ(sounds->mLoaded.size(), 1u);
    EXPECT_TRUE(rm->mLoadedGroups.count("main"));
}

TEST_F(ResourceManagerTest, AGroupOfProgramResourcesLoadsNothing)
{
    // The group is "prog"; none of its records has a file to load.
    ASSERT_TRUE(Read(R"(<R><Image path="!program" id="a"/><Sound path="!program" id="b"/></R>)", "prog"));
    EXPECT_TRUE(rm->LoadGroup("prog"));
    EXPECT_TRUE(rm->mLoadedGroups.count("prog"));
    EXPECT_TRUE(sounds->mLoaded.empty());
    // A program resource that was never supplied makes the getter throw, unless
    // mAllowMissingProgramResources is set; then it gives an empty image and -1 for the sound.
    EXPECT_THROW(rm->GetImageOrThrow("a"), ResourceManagerException);
    rm->mAllowMissingProgramResources = true;
    EXPECT_EQ(rm->GetImageOrThrow("a").GetImage(), nullptr);
    EXPECT_EQ(rm->GetSoundOrThrow("b"), -1);
}

TEST_F(ResourceManagerTest, EachLoadingErrorStopsTheGroup)
{
    WritePicture("four.png", 4, 2, 0xFF0000FF);
    WritePicture("three.png", 3, 2, 0xFF808080);
    struct Case {
        std::string element;
        std::string error;
        std::function<void()> arrange;
    };
    // Alpha sizes must match: 3 × 2 against 4 × 2 fails. A grid must match one cel, and four.png
    // with cols="2" has 2 × 2 cels against a 4 × 2 grid. arrange makes a sound missing or uses up
    // the sound ids.
    const Case cases[] = {
        {R"(<Image path="none.png"/>)", "Failed to load image: none.png", {}},
        {R"(<Image path="four.png" alphaimage="gone.png"/>)", "Failed to load image: gone.png", {}},
        {R"(<Image path="four.png" alphaimage="three.png"/>)",
         "AlphaImage size mismatch between four.png and three.png", {}},
        {R"(<Image path="four.png" alphagrid="four.png" cols="2"/>)",
         "GridAlphaImage size mismatch between four.png and four.png", {}},
        {R"(<Sound path="gone"/>)", "Failed to load sound: gone", [&] { sounds->mMissing.insert("gone"); }},
        {R"(<Sound path="any"/>)", "Out of free sound ids", [&] { sounds->mLimit = 0; }},
        {R"(<Font path="nofont.txt"/>)", "Failed to load font: nofont.txt", {}},
        {R"(<Font path="!ref:other"/>)", "Ref font not found: other", {}},
        {R"(<Font path="x.txt" image="gone.png"/>)", "Failed to load image: gone.png", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        rm = std::make_unique<ResourceManager>(&app);
        // Purging drops shared images left from earlier cases, so each case loads its pictures
        // anew.
        app.PurgeSharedImages();
        sounds->mMissing.clear();
        sounds->mLimit = SoundManager::kMaxSounds;
        if (c.arrange)
            c.arrange();
        // Reading succeeds; these errors arise only when loading. The trailing "after" sound shows
        // that loading stops at the error.
        ASSERT_TRUE(Read("<R>" + c.element + R"(<Sound id="after" path="after"/></R>)")) << rm->GetErrorText();
        EXPECT_FALSE(rm->LoadGroup("main"));
        EXPECT_EQ(rm->GetErrorText(), c.error);
        EXPECT_FALSE(rm->mLoadedGroups.count("main"));
        // While the error stands nothing loads, so "after" is never loaded and its getter throws,
        // yet the first error text stays.
        EXPECT_FALSE(rm->LoadNextResource()) << "nothing loads while the error stands";
        EXPECT_THROW(rm->GetSoundOrThrow("after"), ResourceManagerException);
        EXPECT_EQ(rm->GetErrorText(), c.error) << "the first error is the one reported";
    }
}

TEST_F(ResourceManagerTest, AlphaImagesAndGridsGiveTheAlphaOfTheirBlueBytes)
{
    WritePicture("red.png", 4, 2, 0xFFFF0000);
    {
        ImageLib::Image alpha;
        ASSERT_TRUE(alpha.Allocate(4, 2));
        // The ramp's blue byte is i × 30, from 0 to 210.
        for (int i = 0; i < 8; ++i)
            alpha.GetBits()[i] = 0xFF000000u | uint32_t(i * 30);
        ASSERT_TRUE(ImageLib::WritePNG("ramp.png", alpha));
        ImageLib::Image cel;
        ASSERT_TRUE(cel.Allocate(2, 1));
        cel.GetBits()[0] = 0xFF000010;
        cel.GetBits()[1] = 0xFF0000F0;
        ASSERT_TRUE(ImageLib::WritePNG("cel.png", cel));
    }
    // Variant "grid" keeps "g" apart from "a", which names the same picture. Its 2 × 2 cels are 2
    // × 1 pixels each, the size of the grid.
    ASSERT_TRUE(Read(R"(<R><Image id="a" path="red.png" alphaimage="ramp.png" nopal=""/>
                         <Image id="g" path="red.png" variant="grid" alphagrid="cel.png" rows="2" cols="2" nopal=""/></R>)"));
    ASSERT_TRUE(rm->LoadGroup("main")) << rm->GetErrorText();

    MemoryImage* a = rm->GetImageOrThrow("a").GetImage();
    ASSERT_NE(a, nullptr);
    const uint32_t* pixels = a->GetPixels();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixels[i], (uint32_t(i * 30) << 24) | 0xFF0000u) << i;

    MemoryImage* g = rm->GetImageOrThrow("g").GetImage();
    ASSERT_NE(g, nullptr);
    // The grid applies to every cel, so the alpha alternates between 0x10 and 0xF0 across each
    // row.
    const uint32_t expected[8] = {0x10FF0000, 0xF0FF0000, 0x10FF0000, 0xF0FF0000,
                                  0x10FF0000, 0xF0FF0000, 0x10FF0000, 0xF0FF0000};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g->GetPixels()[i], expected[i]) << i;
}

// What loading does with an image's flags: the palette form by default
// (for pictures of 256 colours or fewer), and the texture flags.
TEST_F(ResourceManagerTest, LoadingGivesThePaletteFormAndTheTextureFlags)
{
    WritePicture("four.png", 2, 2, 0xFF102030);
    {
        ImageLib::Image many;
        ASSERT_TRUE(many.Allocate(32, 16));
        for (int i = 0; i < 32 * 16; ++i)
            many.GetBits()[i] = 0xFF000000u | uint32_t(i * 97);
        ASSERT_TRUE(ImageLib::WritePNG("many.png", many));
    }
    struct Case {
        const char* element;
        bool palette;
        int textureFlags;
    } cases[] = {
        {R"(<Image id="i" path="four.png"/>)", true, 0},
        {R"(<Image id="i" path="four.png" nopal=""/>)", false, 0},
        {R"(<Image id="i" path="many.png"/>)", false, 0}, // over 256 colours: stays as it is
        {R"(<Image id="i" path="four.png" nopal="" minsubdivide=""/>)", false, MemoryImage::TEXTURE_MIN_SUBDIVIDE},
        {R"(<Image id="i" path="four.png" nopal="" a4r4g4b4=""/>)", false, MemoryImage::TEXTURE_A4R4G4B4},
        {R"(<Image id="i" path="four.png" a4r4g4b4="" a8r8g8b8="" minsubdivide=""/>)", true,
         MemoryImage::TEXTURE_A4R4G4B4 | MemoryImage::TEXTURE_A8R8G8B8 | MemoryImage::TEXTURE_MIN_SUBDIVIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        rm = std::make_unique<ResourceManager>(&app);
        app.PurgeSharedImages();
        ASSERT_TRUE(Read(std::string("<R>") + c.element + "</R>"));
        ASSERT_TRUE(rm->LoadGroup("main")) << rm->GetErrorText();
        MemoryImage* image = rm->GetImageOrThrow("i").GetImage();
        ASSERT_NE(image, nullptr);
        // One colour gives a one-entry palette. nopal, or too many colours, keeps the pixels.
        EXPECT_EQ(image->mPalette != nullptr, c.palette);
        EXPECT_EQ(image->mPixels == nullptr, c.palette) << "the palette form replaces the pixels";
        EXPECT_EQ(image->mTextureFlags, c.textureFlags);
        if (c.palette) {
            EXPECT_EQ(image->mPaletteColorCount, 1);
            // GetPixels still returns the original colour from the palette form.
            EXPECT_EQ(image->GetPixels()[3], 0xFF102030u) << "the picture is unchanged";
        }
    }
}

// With "ddsurface" a picture without partial alpha moves into a surface of
// the display and lets go of its pixels; one with partial alpha keeps them.
TEST_F(ResourceManagerTest, DDSurfaceMovesOpaquePicturesIntoASurface)
{
    // Init provides a display to make surfaces on.
    app.Init(); // a display to make surfaces on
    WritePicture("opaque.png", 3, 2, 0xFF336699);
    WritePicture("soft.png", 3, 2, 0x80336699);
    // Variant "p" makes "plain" a separate image from "opaque", which names the same file.
    ASSERT_TRUE(Read(R"(<R><Image id="opaque" path="opaque.png" ddsurface="" nopal=""/>
                         <Image id="soft" path="soft.png" ddsurface="" nopal=""/>
                         <Image id="plain" path="opaque.png" variant="p" nopal=""/></R>)"));
    ASSERT_TRUE(rm->LoadGroup("main")) << rm->GetErrorText();

    DDImage* opaque = rm->GetImageOrThrow("opaque").GetDDImage();
    ASSERT_NE(opaque, nullptr);
    EXPECT_TRUE(opaque->mSurfaceWanted);
    EXPECT_TRUE(opaque->mReleaseBitsWish);
    EXPECT_NE(opaque->mSurface, nullptr);
    EXPECT_EQ(opaque->mPixels, nullptr);
    ASSERT_NE(opaque->GetPixels(), nullptr);
    // The surface returns the pixels after mPixels was released.
    EXPECT_EQ(opaque->GetPixels()[5], 0xFF336699u) << "read back from the surface";

    for (const char* id : {"soft", "plain"}) {
        SCOPED_TRACE(id);
        DDImage* kept = rm->GetImageOrThrow(id).GetDDImage();
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(kept->mSurfaceWanted);
        EXPECT_FALSE(kept->mReleaseBitsWish);
        EXPECT_NE(kept->mPixels, nullptr);
    }
}

// An image that exists only as its alpha file ("_name") takes the colour
// of "alphacolor", white without it.
TEST_F(ResourceManagerTest, AlphaOnlyImagesTakeTheAlphaColour)
{
    {
        ImageLib::Image alpha;
        ASSERT_TRUE(alpha.Allocate(2, 1));
        alpha.GetBits()[0] = 0xFF404040;
        alpha.GetBits()[1] = 0xFFC0C0C0;
        ASSERT_TRUE(ImageLib::WritePNG("_glow.png", alpha));
    }
    // Only "_glow.png" exists. Its grey levels 0x40 and 0xC0 become alpha, and the colour comes
    // from alphacolor. Variant "w" keeps the second record apart.
    ASSERT_TRUE(Read(R"(<R><Image id="orange" path="glow.png" alphacolor="FF8000" nopal=""/>
                         <Image id="white" path="glow.png" variant="w" nopal=""/></R>)"));
    ASSERT_TRUE(rm->LoadGroup("main")) << rm->GetErrorText();
    const struct {
        const char* id;
        uint32_t colour;
    } cases[] = {{"orange", 0xFF8000}, {"white", 0xFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        MemoryImage* image = rm->GetImageOrThrow(c.id).GetImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->mWidth, 2);
        EXPECT_EQ(image->GetPixels()[0], 0x40000000u | c.colour);
        EXPECT_EQ(image->GetPixels()[1], 0xC0000000u | c.colour);
    }
    // Loading changes the global compose colour and restores it afterwards.
    EXPECT_EQ(ImageLib::gAlphaComposeColor, ImageLib::kDefaultAlphaComposeColor) << "put back after the load";
}

TEST_F(ResourceManagerTest, ReleaseWishesFollowTheNoBitsFlags)
{
    WritePicture("p.png", 2, 2, 0xFF00FF00);
    ASSERT_TRUE(Read(R"(<R><Image id="keep3d" path="p.png" nobits3d=""/>
                         <Image id="drop" path="p.png" variant="v" nobits=""/></R>)"));
    ASSERT_TRUE(rm->LoadGroup("main")) << rm->GetErrorText();
    // nobits3d asks for no release here, since this app draws without 3-D; nobits does.
    EXPECT_FALSE(rm->GetImageOrThrow("keep3d").GetImage()->mReleaseBitsWish) << "no 3-D here";
    EXPECT_TRUE(rm->GetImageOrThrow("drop").GetImage()->mReleaseBitsWish);
}

// Records naming one picture and variant share one image, and each record
// treats it as it loads: the last one's cels, animation and release wish
// stand, texture flags add up, and a palette form once made stays.
TEST_F(ResourceManagerTest, EveryRecordOfOnePictureTreatsTheImageTheyShare)
{
    // Four blocks of two columns, each of its own colour.
    const uint32_t blocks[4] = {0xFF200000, 0xFF004000, 0xFF000060, 0xFF808080};
    {
        ImageLib::Image strip;
        ASSERT_TRUE(strip.Allocate(8, 2));
        for (int i = 0; i < 16; ++i)
            strip.GetBits()[i] = blocks[(i % 8) / 2];
        ASSERT_TRUE(ImageLib::WritePNG("p.png", strip));
    }
    // Cel 0 drawn onto black: the picture up to the cel's width, black after.
    auto expectCelZero = [&](MemoryImage* image, int celWidth) {
        MemoryImage dest(&app);
        const std::vector<uint32_t> black(16, 0xFF000000);
        // Cel 0 is drawn onto an opaque black 8 × 2 image, and the second row is checked. A cel is
        // 8 / columns pixels wide: 8 with one column, 2 with four.
        dest.AssignPixels(black.data(), 8, 2, true);
        {
            Graphics g(&dest);
            g.DrawImageCel(image, 0, 0, 0);
        }
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dest.GetPixels()[8 + x], x < celWidth ? blocks[x / 2] : 0xFF000000u) << x;
    };
    // Fields hold the first record's columns, then what stands after the second record loads.
    const struct Case {
        const char* first;
        const char* firstId;
        const char* second;
        int firstColumns;
        int columns;
        int animation;
        int textureFlags;
        bool palette;
        bool releaseWish;
    } cases[] = {
        {R"(<Image id="whole" path="p.png" cols="1" nopal="" nobits=""/>)", "whole",
         R"(<Image id="strip" path="p.png" cols="4" anim="loop" a8r8g8b8=""/>)", 1, 4, CelAnimation::KIND_LOOP,
         MemoryImage::TEXTURE_A8R8G8B8, true, false},
        // A record without an animation leaves the picture's.
        {R"(<Image id="strip" path="p.png" cols="4" anim="loop" a8r8g8b8="" nopal=""/>)", "strip",
         R"(<Image id="whole" path="P.PNG" cols="1" a4r4g4b4="" nopal="" nobits=""/>)", 4, 1, CelAnimation::KIND_LOOP,
         MemoryImage::TEXTURE_A8R8G8B8 | MemoryImage::TEXTURE_A4R4G4B4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        rm = std::make_unique<ResourceManager>(&app);
        app.PurgeSharedImages();
        // Each record goes into a group of its own, so they load one after the other.
        ASSERT_TRUE(Read(std::string("<R>") + c.first + "</R>", "a"));
        ASSERT_TRUE(Read(std::string("<R>") + c.second + "</R>", "b"));
        ASSERT_TRUE(rm->LoadGroup("a")) << rm->GetErrorText();
        MemoryImage* image = rm->GetImageOrThrow(c.firstId).GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mCelColumns, c.firstColumns);
        // Before group "b" loads, the first record's cels are the ones in force.
        expectCelZero(image, 8 / c.firstColumns);
        ASSERT_TRUE(rm->LoadGroup("b")) << rm->GetErrorText();

        // In the second case "P.PNG" still reaches the same image as "p.png".
        EXPECT_EQ(rm->GetImageOrThrow("whole").GetImage(), image) << "one image for both records";
        EXPECT_EQ(rm->GetImageOrThrow("strip").GetImage(), image);
        EXPECT_EQ(image->mCelRows, 1);
        EXPECT_EQ(image->mCelColumns, c.columns) << "the last record's cels";
        ASSERT_NE(image->mAnimation, nullptr);
        EXPECT_EQ(image->mAnimation->mKind, c.animation);
        // First case: the strip palettises (no nopal) and its lack of nobits clears the wish.
        // Second case: both are nopal, flags add up, the strip's loop stays, and nobits sets the
        // wish.
        EXPECT_EQ(image->mTextureFlags, c.textureFlags);
        EXPECT_EQ(image->mPalette != nullptr, c.palette);
        EXPECT_EQ(image->mReleaseBitsWish, c.releaseWish);
        expectCelZero(image, 8 / c.columns);
    }
}

// A record whose alpha file is missing fails, and it alone: the picture was
// read, and another record of it, loaded while the table still has it or
// after it went, gets it (without that alpha) and treats it as its own.
TEST_F(ResourceManagerTest, ARecordWhoseAlphaFileIsMissingFailsAloneAndTheNextGetsThePicture)
{
    WritePicture("p.png", 8, 2, 0xFF204060);
    // Runs with and without purging the shared image between the two loads.
    for (const bool updateBetween : {false, true}) {
        SCOPED_TRACE(updateBetween);
        rm = std::make_unique<ResourceManager>(&app);
        app.PurgeSharedImages();
        ASSERT_TRUE(Read(R"(<R><Image id="soft" path="p.png" alphaimage="gone.png" cols="2"/></R>)", "a"));
        ASSERT_TRUE(Read(R"(<R><Image id="plain" path="p.png" cols="4" nopal=""/></R>)", "b"));
        EXPECT_FALSE(rm->LoadGroup("a"));
        EXPECT_EQ(rm->GetErrorText(), "Failed to load image: gone.png");
        // The failed record holds no image, yet the picture was read.
        EXPECT_EQ(Image("soft")->mImage.GetImage(), nullptr);
        if (updateBetween)
            app.PurgeSharedImages(); // nobody holds it: it goes

        ASSERT_TRUE(rm->LoadGroup("b")) << rm->GetErrorText();
        MemoryImage* image = rm->GetImageOrThrow("plain").GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mCelColumns, 4);
        // "plain" gets its own four columns, no palette (nopal) and none of the missing alpha.
        EXPECT_EQ(image->mPalette, nullptr);
        EXPECT_FALSE(image->mHasAlpha);
        EXPECT_EQ(image->GetPixels()[9], 0xFF204060u);
    }
}

TEST_F(ResourceManagerTest, GettersThrowWithTheFirstErrorText)
{
    // The sound is defined, but its group is never loaded.
    ASSERT_TRUE(Read(R"(<R><Sound id="s" path="s"/></R>)"));
    struct Case {
        std::function<void()> get;
        const char* text;
    };
    const Case cases[] = {
        {[&] { rm->GetImageOrThrow("nope"); }, "Image resource not found: nope"},
        {[&] { rm->GetSoundOrThrow("s"); }, "Sound resource not found: s"}, // defined, not loaded
        {[&] { rm->GetFontOrThrow("f"); }, "Font resource not found: f"},
    };
    for (const Case& c : cases) {
        // StartLoadingGroup clears the error, so each getter's text is the first one kept.
        rm->StartLoadingGroup("main"); // clears the error
        try {
            c.get();
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const ResourceManagerException& e) {
            // A copy of the exception keeps mWhat.
            ResourceManagerException copy = e;
            EXPECT_EQ(copy.mWhat, c.text);
        }
    }
    // Without a clear, the earlier error is what the next getter throws;
    // caught as any exception, it still says what.
    try {
        // The error is not cleared, so this getter throws the stored font error rather than one
        // about "other"; what() gives the same text.
        rm->GetImageOrThrow("other");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: f");
    }
}

TEST_F(ResourceManagerTest, DeletingAGroupUnloadsItsRecordsAndKeepsThem)
{
    WritePicture("p.png", 2, 2, 0xFF00FF00);
    Write("font.txt", FontTest::Utf16(L"SetDefaultPointSize 12"));
    ASSERT_TRUE(Read(R"(<R><Image path="p.png"/><Sound path="s"/><Font path="font.txt"/></R>)", "a"));
    ASSERT_TRUE(Read(R"(<R><Sound path="t"/></R>)", "b"));
    ASSERT_TRUE(rm->LoadGroup("a"));
    ASSERT_TRUE(rm->LoadGroup("b"));
    EXPECT_EQ(sounds->mLoaded.size(), 2u);

    // Deleting group "a" releases its sound, font and image and keeps the records; group "b" stays
    // loaded with its sound.
    rm->DeleteGroup("a");
    EXPECT_FALSE(rm->mLoadedGroups.count("a"));
    EXPECT_TRUE(rm->mLoadedGroups.count("b"));
    EXPECT_EQ(sounds->mLoaded.size(), 1u);
    EXPECT_EQ(rm->GetLoadedFont("font"), nullptr);
    EXPECT_EQ(Image("p")->mImage.GetImage(), nullptr);
    EXPECT_EQ(rm->mImageMap.size(), 1u) << "the records stay";

    // The kept records let group "a" load again.
    ASSERT_TRUE(rm->LoadGroup("a"));
    EXPECT_NE(rm->GetLoadedFont("font"), nullptr);
    EXPECT_EQ(sounds->mLoaded.size(), 2u);

    // The empty name unloads every group.
    rm->DeleteGroup("");
    EXPECT_TRUE(sounds->mLoaded.empty());
}

} // namespace
} // namespace Jorl
