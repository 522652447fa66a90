// Font descriptors: every command's effect on the layers and characters,
// the messages of failing commands, and the limits that keep a hostile
// descriptor from growing without bound.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/FontData.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/engine/pak/TestFiles.h"

namespace {

using Jorl::Color;
using Jorl::FontCharData;
using Jorl::FontData;
using Jorl::FontLayer;
using Jorl::Point;
using Jorl::Rect;

// Each test writes descriptor text into a temporary folder as UTF-16 and loads it through a host
// that serves the images registered in SetUp by full path and keeps every error box it is asked to
// show, so tests can check both the layers built and the messages raised.
class FontDataTest : public ::testing::Test {
protected:
    // Paths are built with operator/ on this folder and come back as std::string, as Load shows.
    JorlTest::TempFolder mDir;
    FontTest::TestHost mHost;

    void SetUp() override
    {
        // Registered before any load: a 40 x 20 picture answers 'img/glyphs.png' and 'g.png'
        // beside the descriptors, and an 8 x 8 picture outside fonts/ answers
        // '../shared/other.png'.
        mHost.AddImage(mDir / "fonts/img/glyphs.png", FontTest::TestHost::MakeImage(40, 20));
        mHost.AddImage(mDir / "fonts/g.png", FontTest::TestHost::MakeImage(40, 20));
        mHost.AddImage(mDir / "shared/other.png", FontTest::TestHost::MakeImage(8, 8, 0xFF00FF00));
    }

    // Returns the object whether or not loading succeeded, so a test can check mLoaded, the host's
    // boxes and whatever the commands before a failure left behind. The default name puts the
    // descriptor in fonts/, where the registered relative image paths resolve.
    std::unique_ptr<FontData> Load(const std::wstring& text, const std::string& name = "fonts/test.txt")
    {
        const std::string path = mDir / name;
        JorlTest::WriteFile(path, FontTest::Utf16(text));
        auto data = std::make_unique<FontData>();
        data->Load(&mHost, path);
        return data;
    }

    // Layer keys are stored upper-cased, so callers pass names like "MAIN" whatever case the
    // descriptor used.
    static const FontLayer& Layer(const FontData& data, const std::string& key)
    {
        auto it = data.mLayerMap.find(key);
        EXPECT_NE(it, data.mLayerMap.end()) << key;
        return *it->second;
    }
};

// One descriptor that uses every kind of command, checked field by field.
TEST_F(FontDataTest, ADescriptorBuildsItsLayers)
{
    // Command and layer names match in any case ('createlayer', 'main'). The span list starts at x
    // 2 and each width follows the last: A at 2, then 2 + 5 = 7 for B, 7 + 6 = 13 for V, 13 + 7 =
    // 20 for '1' (the unquoted digit), each 10 high at y 4. Kerning -300 keeps its low byte: -300
    // + 256 = -44. LayerSetCharOffsetsShift naming an unknown layer still loads.
    auto data = Load(LR"(# The test font
SetDefaultPointSize 16;
Define Glyphs 'img/glyphs.png';
Define Chars ('A' 'B' 'V' 1);
CreateHorzSpanRectList Rects (2 4 0 10) (5 6 7 8);
createlayer Main;
LayerSetImage main Glyphs;
LayerSetImageMap Main Chars Rects;
LayerSetCharWidths Main Chars (6 7 8 9);
LayerSetCharOffsets Main ('A' 'V') ((1 -2) (0 3));
LayerSetKerningPairs Main ('AV' 'VA') (-1 -300);
LayerSetCharOrders Main ('B') (5);
LayerSetAscent Main 9; LayerSetAscentPadding Main 1; LayerSetHeight Main 12;
LayerSetLineSpacingOffset Main -1; LayerSetSpacing Main 1;
LayerSetPointSize Main 16; LayerPointRange Main 10 -1;
LayerSetOffset Main (0 1);
Define R 1; Define Half 0.5;
LayerSetColorMult Main (R Half 0 1); LayerSetColorAdd Main 0x10203040;
LayerSetDrawMode Main 1; LayerSetBaseOrder Main 2;
CreateLayerFrom Shadow Main;
LayerRequireTags Shadow ('shadow' 'Big');
LayerExcludeTags Main ('small');
LayerSetPointSize Shadow 32;
LayerPointRange Shadow 12 14;
LayerSetOffset Shadow (1 1);
LayerSetBaseOrder Shadow -1;
LayerSetImage Shadow '../shared/other.png';
LayerSetCharOffsetsShift whatever (1 2);
)");
    // On failure, prints the first error box so the cause shows in the test output.
    ASSERT_TRUE(data->mLoaded) << (mHost.mErrors.empty() ? "" : Jorl::WStringToUtf8(mHost.mErrors[0]));
    EXPECT_TRUE(mHost.mErrors.empty());
    EXPECT_EQ(data->mDefaultPointSize, 16);
    ASSERT_EQ(data->mLayers.size(), 2u);
    // Map entries point at the layers in the list, which keeps creation order: Main, then Shadow.
    EXPECT_EQ(&data->mLayers.front(), data->mLayerMap.at("MAIN"));
    EXPECT_EQ(&data->mLayers.back(), data->mLayerMap.at("SHADOW"));
    EXPECT_EQ(data->mLayerMap.size(), 2u);

    const FontLayer& main = Layer(*data, "MAIN");
    EXPECT_EQ(main.mFontData, data.get());
    ASSERT_NE(main.mImage.GetImage(), nullptr);
    EXPECT_EQ(main.mImage.GetImage()->mWidth, 40);
    EXPECT_NE(main.mImage.GetImage()->mPalette, nullptr) << "a freshly loaded image becomes a palette image";
    // Images are requested by full path, resolved from the descriptor's own folder.
    EXPECT_EQ(mHost.mRequests.front(), mDir / "fonts/img/glyphs.png");
    EXPECT_EQ(mHost.mRequests.back(), mDir / "shared/other.png");

    struct Glyph {
        wchar_t mChar;
        Rect mRect;
        int mWidth;
        Point mOffset;
        int mOrder;
    };
    // Rectangles from the span list traced above; orders other than B's 5 stay 0, and offsets not
    // listed stay (0, 0).
    const Glyph glyphs[] = {
        {L'A', Rect(2, 4, 5, 10), 6, Point(1, -2), 0},
        {L'B', Rect(7, 4, 6, 10), 7, Point(0, 0), 5},
        {L'V', Rect(13, 4, 7, 10), 8, Point(0, 3), 0},
        {L'1', Rect(20, 4, 8, 10), 9, Point(0, 0), 0},
    };
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(char(g.mChar));
        const FontCharData& c = main.mCharData.at(g.mChar);
        EXPECT_EQ(c.mImageRect, g.mRect);
        EXPECT_EQ(c.mWidth, g.mWidth);
        EXPECT_EQ(c.mOffset, g.mOffset);
        EXPECT_EQ(c.mOrder, g.mOrder);
    }
    // Kerning is stored on the first character of each pair, keyed by the second.
    EXPECT_EQ(main.mCharData.at(L'A').mKerningOffsets, (std::map<wchar_t, int8_t>{{L'V', -1}}));
    EXPECT_EQ(main.mCharData.at(L'V').mKerningOffsets, (std::map<wchar_t, int8_t>{{L'A', -44}}))
        << "the low 8 bits of -300, signed";
    EXPECT_EQ(main.mCharData.size(), 256u) << "the image map gives every code 0..255 an entry";
    EXPECT_EQ(main.mDefaultHeight, 10) << "offsets set after the image map do not count";
    EXPECT_EQ(main.mAscent, 9);
    EXPECT_EQ(main.mAscentPadding, 1);
    EXPECT_EQ(main.mHeight, 12);
    EXPECT_EQ(main.mLineSpacingOffset, -1);
    EXPECT_EQ(main.mSpacing, 1);
    EXPECT_EQ(main.mPointSize, 16);
    EXPECT_EQ(main.mMinPointSize, 10);
    EXPECT_EQ(main.mMaxPointSize, -1);
    EXPECT_EQ(main.mOffset, Point(0, 1));
    // Half gives 0.5 x 255 = 127.5, kept as 127; R and the literal 1 give 255.
    EXPECT_EQ(main.mColorMult, Color(255, 127, 0, 255));
    // A hex colour's top byte becomes alpha and the rest red, green, blue: 0x10 is alpha, and
    // 0x20, 0x30, 0x40 are the colour.
    EXPECT_EQ(main.mColorAdd, Color(0x20, 0x30, 0x40, 0x10));
    EXPECT_EQ(main.mDrawMode, 1);
    EXPECT_EQ(main.mBaseOrder, 2);
    EXPECT_TRUE(main.mRequiredTags.empty());
    // Tags are upper-cased; Main has no required tags because LayerRequireTags named only Shadow.
    EXPECT_EQ(main.mExcludedTags, (std::vector<std::string>{"SMALL"}));

    // The copy took everything Main had then, and its own changes after.
    const FontLayer& shadow = Layer(*data, "SHADOW");
    EXPECT_EQ(shadow.mFontData, data.get());
    EXPECT_EQ(shadow.mCharData.size(), 256u);
    // The copy carries the per-character data, kerning included.
    EXPECT_EQ(shadow.mCharData.at(L'V').mKerningOffsets.at(L'A'), -44);
    EXPECT_EQ(shadow.mCharData.at(L'B').mImageRect, Rect(7, 4, 6, 10));
    EXPECT_EQ(shadow.mColorMult, main.mColorMult);
    EXPECT_EQ(shadow.mAscent, 9);
    // Main's excluded tag was set after the copy was made, so Shadow has none.
    EXPECT_EQ(shadow.mRequiredTags, (std::vector<std::string>{"SHADOW", "BIG"}));
    EXPECT_TRUE(shadow.mExcludedTags.empty());
    EXPECT_EQ(shadow.mPointSize, 32);
    EXPECT_EQ(shadow.mMinPointSize, 12);
    EXPECT_EQ(shadow.mMaxPointSize, 14);
    EXPECT_EQ(shadow.mOffset, Point(1, 1));
    EXPECT_EQ(shadow.mBaseOrder, -1);
    ASSERT_NE(shadow.mImage.GetImage(), nullptr);
    EXPECT_EQ(shadow.mImage.GetImage()->mWidth, 8) << "image paths are relative to the descriptor";

    // Defines stay readable, upper-cased.
    ASSERT_NE(data->GetDefine(L"rects"), nullptr);
    // The span list is kept as a define and shows each computed rectangle as x, y, width, height.
    EXPECT_EQ(Jorl::DescParser::DataToDisplayString(data->GetDefine(L"rects")),
              L"((2, 4, 5, 10), (7, 4, 6, 10), (13, 4, 7, 10), (20, 4, 8, 10))");
}

// Each case runs after a preamble and before SetDefaultPointSize 99, so a point size of 0
// afterwards proves that loading stopped at the failing command. Some failures raise two boxes: an
// inner cause followed by the parameter-type one.
TEST_F(FontDataTest, FailingCommandsAndTheirMessages)
{
    // Gives Main a 40 x 20 image, the bounds the image-map cases test against.
    const std::wstring preamble = L"CreateLayer Main; LayerSetImage Main 'g.png';\n";
    const std::wstring type = L"Invalid Paramater Type";
    struct Case {
        const wchar_t* mText;
        std::vector<std::wstring> mMessages;
    };
    // Bounds traced: a width of 41 passes x 40; y 15 + height 6 = 21 passes 20; 1 + 2147483647
    // overflows int yet is still refused. 99999999999 exceeds int, and 0x1FFFFFFFF exceeds 32
    // bits. Draw modes 2 and -1 are refused.
    const Case cases[] = {
        {L"Bogus 1", {L"Unknown Command"}},
        {L"SetDefaultPointSize", {L"Invalid Number of Parameters"}},
        {L"LayerSetAscent Main 12 3", {L"Invalid Number of Parameters"}},
        {L"LayerSetAscent (Main) 12", {type}},
        {L"LayerSetAscent Mian 12", {L"Undefined Layer", type}},
        {L"LayerSetAscent Main '12'", {type}},
        {L"LayerSetAscent Main 99999999999", {type}},
        {L"LayerPointRange Main 1 x", {type}},
        {L"LayerSetColorMult Main (1 1 1)", {type}},
        {L"Define C (1 1 1 1); LayerSetColorMult Main C", {type}},
        {L"LayerSetColorAdd Main 0x1FFFFFFFF", {type}},
        {L"LayerSetDrawMode Main 2", {type}},
        {L"LayerSetDrawMode Main -1", {type}},
        {L"LayerSetCharWidths Main ('a' 'b') (1)", {L"List Size Mismatch"}},
        {L"LayerSetCharWidths Main (a) (1)", {L"Unable to Dereference \"a\"", type}},
        {L"LayerSetCharWidths Main ('a' 'bc' 'd') (5 6 7)", {type}},
        {L"LayerSetKerningPairs Main ('A' 'AV') (1 2)", {type}},
        {L"LayerSetCharOffsets Main ('a') ((1 2 3))", {type}},
        {L"LayerSetCharOffsets Main ('a' 'b') ((1 2))", {L"List Size Mismatch"}},
        {L"CreateLayer main", {L"Layer Already Exists"}},
        {L"CreateLayerFrom MAIN Main", {L"Layer Already Exists"}},
        {L"CreateLayerFrom X Nope", {L"Undefined Layer", type}},
        {L"CreateLayer (X)", {type}},
        {L"LayerSetImage Main 'missing.png'", {L"Failed to Load Image"}},
        {L"LayerSetImage Main (g)", {type}},
        {L"CreateLayer Empty; LayerSetImageMap Empty ('a') ((0 0 1 1))", {L"Layer image not set"}},
        {L"LayerSetImageMap Main ('a') ((0 0 41 1))", {L"Image rectangle out of bounds"}},
        {L"LayerSetImageMap Main ('a') ((0 15 1 6))", {L"Image rectangle out of bounds"}},
        {L"LayerSetImageMap Main ('a') ((-1 0 1 1))", {L"Image rectangle out of bounds"}},
        // Negative sizes are refused like rectangles past the image.
        {L"LayerSetImageMap Main ('a') ((5 0 -1 1))", {L"Image rectangle out of bounds"}},
        {L"LayerSetImageMap Main ('a') ((5 0 1 -2))", {L"Image rectangle out of bounds"}},
        {L"LayerSetImageMap Main ('a') ((1 0 2147483647 1))", {L"Image rectangle out of bounds"}},
        {L"LayerSetImageMap Main ('a' 'b') ((0 0 1 1))", {L"List Size Mismatch"}},
        {L"LayerSetImageMap Main ('a') ((0 0 1))", {type}},
        {L"Define 1x 2", {type}},
        {L"Define (X) 2", {type}},
        {L"Define X (Y)", {L"Unable to Dereference \"Y\""}},
        // The old value is gone before the new one is resolved.
        {L"Define X 1; Define X (X 1)", {L"Unable to Dereference \"X\""}},
        {L"LayerSetOffset Main (1 2 3)", {type}},
        {L"CreateHorzSpanRectList R (0 0 1) (1)", {type}},
        {L"CreateHorzSpanRectList R (2147483647 0 1 1) (1 1)", {type}},
        {L"LayerRequireTags Main 5", {L"Unable to Dereference \"5\"", type}},
        {L"(A) 1", {L"Missing Command"}},
        {L"Define A 'x", {L"Unterminated Single Quotes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Jorl::WStringToUtf8(c.mText));
        // The host keeps boxes across loads, so each case starts from none.
        mHost.mErrors.clear();
        auto data = Load(preamble + c.mText + L";\nSetDefaultPointSize 99;");
        EXPECT_FALSE(data->mLoaded);
        EXPECT_EQ(mHost.Messages(), c.mMessages);
        EXPECT_EQ(data->mDefaultPointSize, 0) << "the command after the failing one never runs";
        EXPECT_TRUE(data->mErrorText.empty()) << "shown, not stored";
    }
}

TEST_F(FontDataTest, TheErrorBoxNamesFileLineAndCommand)
{
    auto data = Load(L"CreateLayer A;\n\n# note\n  Bogus  1\n  2;", "fonts/small.txt");
    ASSERT_EQ(mHost.mErrors.size(), 1u);
    EXPECT_EQ(mHost.mErrors[0], L"Font Descriptor Error in " + Jorl::StringToWString(mDir / "fonts/small.txt") +
                                   L"\r\nUnknown Command on Line 4:\r\n\r\nBogus  1\n2");
    // Effects before the failing command remain.
    EXPECT_EQ(data->mLayers.size(), 1u);

    // Without an application nothing is shown.
    FontData quiet;
    // With a null host the same file fails to load, and no box is added to the test host.
    quiet.Load(nullptr, mDir / "fonts/small.txt");
    EXPECT_FALSE(quiet.mLoaded);
    EXPECT_EQ(mHost.mErrors.size(), 1u);
}

// The same argument goes to both the multiplying and the adding colour, and each must yield the
// same Color.
TEST_F(FontDataTest, Colours)
{
    struct Case {
        const wchar_t* mArgument;
        Color mColor;
    };
    // Traces: 0xffffff has six digits and gets alpha 255; 0x80FF0000 gives alpha 0x80 = 128 and
    // red 255; A is 0.1, and 0.1 x 255 = 25.5 becomes 25; B is .5, giving 127.
    const Case cases[] = {
        {L"(1 1 1 0.5)", Color(255, 255, 255, 127)},
        {L"0xffffff", Color(255, 255, 255, 255)},
        {L"0x80FF0000", Color(255, 0, 0, 128)},
        {L"(R G B A)", Color(255, 0, 127, 25)},
        // Held to a channel's range.
        {L"(2 -1 0.5 1)", Color(255, 0, 127, 255)},
        {L"(99999999999999999999999 0 0 1)", Color(255, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Jorl::WStringToUtf8(c.mArgument));
        auto data = Load(std::wstring(L"Define R 1; Define G 0; Define B .5; Define A 0.1;"
                                      L"CreateLayer L; LayerSetColorMult L ") +
                         c.mArgument + L"; LayerSetColorAdd L " + c.mArgument);
        ASSERT_TRUE(data->mLoaded);
        EXPECT_EQ(Layer(*data, "L").mColorMult, c.mColor);
        EXPECT_EQ(Layer(*data, "L").mColorAdd, c.mColor);
    }
    // Every colour form loads without a box.
    EXPECT_TRUE(mHost.mErrors.empty());
}

TEST_F(FontDataTest, CharacterCommandsSetWhatQualifies)
{
    // 'bc' is two characters, so it gets no entry while 'a' and 'd' do; the failing-commands cases
    // show that the same command is still reported.
    auto widths = Load(L"CreateLayer Main; LayerSetCharWidths Main ('a' 'bc' 'd') (5 6 7)");
    const FontLayer& layer = Layer(*widths, "MAIN");
    EXPECT_EQ(layer.mCharData.at(L'a').mWidth, 5);
    EXPECT_EQ(layer.mCharData.at(L'd').mWidth, 7);
    EXPECT_EQ(layer.mCharData.size(), 2u);

    // A count mismatch sets no character at all.
    auto mismatch = Load(L"CreateLayer Main; LayerSetCharWidths Main ('a' 'b') (5)");
    EXPECT_TRUE(Layer(*mismatch, "MAIN").mCharData.empty());

    // Digits and signs may stand unquoted; characters above 255 are keys
    // too, but only 0..255 count for the default height.
    auto map = Load(L"CreateLayer Main; LayerSetImage Main 'g.png';"
                    L"LayerSetCharOffsets Main (1 '\x3042') ((0 7) (0 30));"
                    L"LayerSetImageMap Main ('\x3042' - 1) ((0 0 40 20) (1 1 2 3) (39 19 1 1))");
    ASSERT_TRUE(map->mLoaded);
    const FontLayer& mapped = Layer(*map, "MAIN");
    EXPECT_EQ(mapped.mCharData.at(L'\x3042').mImageRect, Rect(0, 0, 40, 20)) << "the right edge may touch";
    EXPECT_EQ(mapped.mCharData.at(L'-').mImageRect, Rect(1, 1, 2, 3));
    // The character above 255 would give 20 + 30 = 50 but is left out.
    EXPECT_EQ(mapped.mDefaultHeight, 8) << "'1' is 1 high with an offset of 7; '-' is 3 high";
    // The 256 entries that the image map gives codes 0..255, plus the one for the character above
    // 255.
    EXPECT_EQ(mapped.mCharData.size(), 257u);

    // With only a character above 255 mapped, no code 0..255 has a rectangle, so the default
    // height stays 0 while the 256 codes still get entries.
    auto high = Load(L"CreateLayer Main; LayerSetImage Main 'g.png'; LayerSetImageMap Main ('\x3042') ((0 0 4 4))");
    EXPECT_EQ(Layer(*high, "MAIN").mDefaultHeight, 0);
    EXPECT_EQ(Layer(*high, "MAIN").mCharData.size(), 257u);
}

TEST_F(FontDataTest, SmallerCommands)
{
    // Commands with odd or empty arguments: LayerSetCharOffsetsShift loads with no arguments or
    // with any, an empty width list makes an empty rectangle list, a single width of 3 makes (0,
    // 0, 3, 10), and Copy keeps the value Empty2 had when it was defined, even after Empty2 is
    // redefined.
    auto data = Load(L"layersetcharoffsetsshift; LAYERSETCHAROFFSETSSHIFT (1) x 'y';"
                     L"CreateHorzSpanRectList Empty (0 0 0 10) ();"
                     L"CreateHorzSpanRectList Empty2 (0 0 0 10) (3);"
                     L"Define Copy Empty2; Define Empty2 0;"
                     L"Define Quoted 'x y';"
                     L"CreateLayer Main; LayerSetImage Main 'g.png'; LayerSetImage Main '../shared/other.png'");
    ASSERT_TRUE(data->mLoaded);
    EXPECT_EQ(Jorl::DescParser::DataToDisplayString(data->GetDefine(L"EMPTY")), L"()");
    EXPECT_EQ(Jorl::DescParser::DataToDisplayString(data->GetDefine(L"copy")), L"((0, 0, 3, 10))");
    // A quoted string keeps its quotes and inner space when shown.
    EXPECT_EQ(Jorl::DescParser::DataToDisplayString(data->GetDefine(L"Quoted")), L"'x y'");
    EXPECT_EQ(Layer(*data, "MAIN").mImage.GetImage()->mWidth, 8) << "a later image replaces the earlier";

    // A second load of the same object does nothing.
    const size_t requests = mHost.mRequests.size();
    // A loaded object ignores a new path and asks the host for no image.
    data->Load(&mHost, "anything");
    EXPECT_EQ(mHost.mRequests.size(), requests);
}

// Deletion waits until the releases match the adds: one Release after two AddRefs leaves the
// object alive, and the second deletes it.
TEST_F(FontDataTest, TheLastReleaseDeletes)
{
    // FontData's destructor is virtual, as the override here requires, so deleting through the
    // base runs this destructor and sets the flag.
    struct Watched : FontData {
        bool* mDeleted;
        explicit Watched(bool* deleted) : mDeleted(deleted) {}
        ~Watched() override { *mDeleted = true; }
    };
    bool deleted = false;
    auto* data = new Watched(&deleted);
    data->AddRef();
    data->AddRef();
    data->Release();
    EXPECT_FALSE(deleted);
    data->Release();
    EXPECT_TRUE(deleted);
}

// A few bytes must not make a descriptor grow without bound: copies of
// defines, of nested lists and of layers all count against limits.
TEST_F(FontDataTest, HostileDescriptorsStopAtTheLimits)
{
    struct Case {
        std::wstring mText;
        std::wstring mMessage;
    };
    // D0 holds 8 numbers and each Dk holds two copies of the one before, so D23 would hold 8 x
    // 2^23 = 67108864; List Too Large must stop it first.
    std::wstring doubling = L"Define D0 (1 2 3 4 5 6 7 8);";
    for (int i = 1; i < 24; ++i)
        doubling += Jorl::FormatWString(L"Define D%d (D%d D%d);", i, i - 1, i - 1);
    // Each Nk wraps the one before in one more list, so N39 would nest 40 deep.
    std::wstring nesting = L"Define N0 (1);";
    for (int i = 1; i < 40; ++i)
        nesting += Jorl::FormatWString(L"Define N%d (N%d);", i, i - 1);
    // One long tag, added again and again, and copied with its layer.
    const std::wstring longTag = L"Define T ('" + std::wstring(100000, L'x') + L"'); CreateLayer L0;";
    std::wstring tags = longTag;
    // 30 additions of a 100000-character tag would put 3000000 characters on one layer.
    for (int i = 0; i < 30; ++i)
        tags += L"LayerRequireTags L0 T;";
    std::wstring layers = longTag + L"LayerRequireTags L0 T;";
    // Each layer copies the one before, tag included, so 30 layers would hold 3000000 characters
    // between them.
    for (int i = 1; i < 30; ++i)
        layers += Jorl::FormatWString(L"CreateLayerFrom L%d L%d;", i, i - 1);
    const Case cases[] = {
        {doubling, L"List Too Large"},
        {nesting, L"List Nesting Too Deep"},
        {tags, L"Font Data Too Large"},
        {layers, L"Font Data Too Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Jorl::WStringToUtf8(c.mMessage));
        mHost.mErrors.clear();
        auto data = Load(c.mText);
        EXPECT_FALSE(data->mLoaded);
        // Each hostile case stops with exactly one box.
        EXPECT_EQ(mHost.Messages(), (std::vector<std::wstring>{c.mMessage}));
    }
}

} // namespace
