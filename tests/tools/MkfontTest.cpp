// The font generator: what it builds from a face checked against the face
// itself, descriptor quoting read back by the descriptor reader, and the
// game's three fonts as the build made them, loaded as image fonts.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/text/TextFace.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/pak/TestFiles.h"
#include "tools/mkfont/FileFontHost.h"
#include "tools/mkfont/FontBuilder.h"

namespace {

using Jorl::ImageFont;

const std::string kSans = std::string(JORL_DEJAVU_DIR) + "/DejaVuSans.ttf";

TEST(Mkfont, QuotedTextsReadBackWhole)
{
    JorlTest::TempFolder dir;
    // Single and double quotes, backslashes, the separators ';', ',' and '(', the comment sign and
    // a space are tried alone, doubled, at either end and mixed, along with two Latin-1 letters.
    const std::wstring texts[] = {L"a",    L"'",    L"\\",  L"\"",   L";",     L"#",      L" ",     L",",
                                  L"(",    L"'A",   L"A'",  L"''",   L"'\"",   L"\"'",    L"\"\"",   L"\\'\"",
                                  L"a'b",  L"a\"b", L"'a'", L"x y;z", L"\xE9\xFF", L"\\\\", L"'\\'", L"\"a\""};
    std::wstring descriptor;
    // Gives one line per text, named by its index: T0 holds "a" and T23 holds "a" with its double
    // quotes.
    for (size_t i = 0; i < std::size(texts); ++i)
        descriptor += Jorl::FormatWString(L"Define T%d ", int(i)) + Jorl::QuoteDescriptorText(texts[i]) + L";\n";
    // A '#' first on a line would start a comment: quoted it cannot be.
    descriptor += L"Define List (\n" + Jorl::QuoteDescriptorText(L"#") + L" " + Jorl::QuoteDescriptorText(L"'") + L");";
    // Stored as UTF-16 little-endian behind its byte-order mark: each wchar_t is split into its
    // low byte, then its high byte, so 'a' (0x61) becomes 61 00. Only the low 16 bits are kept,
    // and every text here fits in them.
    JorlTest::WriteFile(dir / "q.txt", std::string("\xFF\xFE") + [&] {
        std::string bytes;
        for (wchar_t c : descriptor) {
            bytes += char(c & 0xFF);
            bytes += char(c >> 8);
        }
        return bytes;
    }());
    Jorl::FileFontHost host;
    Jorl::FontData data;
    data.Load(&host, dir / "q.txt");
    // On failure, the reader's first reported error is shown if it gave one.
    ASSERT_TRUE(data.mLoaded) << (host.mErrors.empty() ? "" : Jorl::WStringToUtf8(host.mErrors[0]));
    for (size_t i = 0; i < std::size(texts); ++i) {
        std::wstring back;
        // Looked up by the same name the writing loop used, T0 to T23.
        const Jorl::SingleDataElement name(Jorl::FormatWString(L"T%d", int(i)));
        ASSERT_TRUE(data.DataToString(&name, back));
        EXPECT_EQ(back, texts[i]) << i;
    }
    std::vector<std::wstring> list;
    const Jorl::SingleDataElement listName(L"List");
    // The two items come back split at the space between them, and the leading '#' is read as a
    // text, not as a comment.
    ASSERT_TRUE(data.DataToStringVector(&listName, list));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"#", L"'"}));
}

// A font built from a face, loaded back through the descriptor reader:
// every glyph's width, offset, rectangle and picture and every kerning
// pair are the face's.
TEST(Mkfont, ABuiltFontIsTheFace)
{
    Jorl::ImageFontSpec spec;
    spec.mName = "test";
    spec.mTitle = "test";
    spec.mFaceFile = kSans;
    spec.mPixelSize = 17;
    // Twelve characters, among them the ones a descriptor has to quote and U+4E00, which the face
    // lacks, so eleven glyphs are expected.
    spec.mCharacters = L"AVTo'\\;# .\x4E00\xE9";
    spec.mGlyphsPerRow = 5;
    // Asks for a second layer, which is why two active layers and a SHADOW layer are checked after
    // loading.
    spec.mShadow = true;
    Jorl::BuiltImageFont built;
    std::string error;
    ASSERT_TRUE(Jorl::BuildImageFont(spec, &built, &error)) << error;
    EXPECT_EQ(built.mGlyphCount, 11) << "the ideograph is not in the face";

    JorlTest::TempFolder dir;
    ASSERT_TRUE(Jorl::WriteImageFont(built, dir.Path(), "test", &error)) << error;
    Jorl::FileFontHost host;
    // Loaded the way the game loads a font, by the descriptor's path; any load errors collect in
    // host.mErrors.
    ImageFont font(&host, dir / "test.txt");
    ASSERT_TRUE(host.mErrors.empty()) << Jorl::WStringToUtf8(host.mErrors[0]);
    ASSERT_TRUE(font.mFontData->mLoaded);
    ASSERT_EQ(font.mActiveLayers.size(), 2u);

    // The same face at the same 17 pixels is the reference that every number below is compared
    // with.
    auto face = Jorl::Platform::TextFace::OpenFile(Jorl::Platform::FaceFile{kSans}, 17, false);
    EXPECT_EQ(font.GetAscent(), face->GetAscent());
    EXPECT_EQ(font.GetHeight(), face->GetHeight());
    EXPECT_EQ(font.GetDefaultPointSize(), 17);

    const Jorl::FontLayer& main = *font.mFontData->mLayerMap.at("MAIN");
    Jorl::MemoryImage* picture = main.mImage.GetImage();
    ASSERT_NE(picture, nullptr);
    const uint32_t* pixels = picture->GetPixels();
    for (wchar_t c : std::wstring(L"AVTo'\\;# .\xE9")) {
        SCOPED_TRACE(int(c));
        const auto glyph = face->GetGlyph(char32_t(c));
        const Jorl::FontCharData& data = main.mCharData.at(c);
        EXPECT_EQ(font.CharWidth(c), glyph.mAdvance);
        EXPECT_EQ(data.mOffset, Jorl::Point(glyph.mLeft, 0));
        // The picture rectangle is one column wider than the face's bitmap, and every cell is the
        // full line height tall.
        EXPECT_EQ(data.mImageRect.mWidth, glyph.mWidth + 1);
        EXPECT_EQ(data.mImageRect.mHeight, face->GetHeight());
        // The picture holds the glyph's coverage as alpha, white, with its
        // baseline at the ascent.
        const int top = data.mImageRect.mY + face->GetAscent() - glyph.mTop;
        for (int y = 0; y < glyph.mHeight; ++y)
            for (int x = 0; x < glyph.mWidth; ++x) {
                const uint32_t a = glyph.mCoverage[size_t(y * glyph.mWidth + x)];
                // A covered pixel is white with the coverage as its alpha, so 0x80 gives
                // 0x80FFFFFF. An uncovered pixel is all zero rather than transparent white.
                EXPECT_EQ(pixels[size_t(top + y) * size_t(picture->mWidth) + size_t(data.mImageRect.mX + x)],
                          a ? (a << 24 | 0xFFFFFF) : 0u);
            }
    }
    for (const wchar_t* pair : {L"AV", L"To", L"VA", L"oT", L"A."}) {
        const int expected = face->Kerning(char32_t(pair[0]), char32_t(pair[1]));
        // CharWidthKern takes the character and then the one before it, and must give that
        // character's advance plus the face's kerning for the pair. For "AV" that is V's advance
        // plus a negative amount.
        EXPECT_EQ(font.CharWidthKern(pair[1], pair[0]), face->GetGlyph(char32_t(pair[1])).mAdvance + expected)
            << Jorl::WStringToUtf8(pair);
    }
    // Without a kerning face, the pair checks above would pass even with no kerning applied.
    EXPECT_LT(face->Kerning(U'A', U'V'), 0) << "the face kerns AV";

    const Jorl::FontLayer& shadow = *font.mFontData->mLayerMap.at("SHADOW");
    // The shadow sits one pixel right and one pixel down, has base order -1, and is black at alpha
    // 127.
    EXPECT_EQ(shadow.mOffset, Jorl::Point(1, 1));
    EXPECT_EQ(shadow.mBaseOrder, -1);
    EXPECT_EQ(shadow.mColorMult, Jorl::Color(0, 0, 0, 127));
}

TEST(Mkfont, RefusesWhatItCannotBuild)
{
    Jorl::ImageFontSpec spec;
    spec.mName = "bad";
    spec.mFaceFile = "/nonexistent.ttf";
    spec.mPixelSize = 12;
    Jorl::BuiltImageFont built;
    std::string error;
    // A face file that cannot be opened fails the build, and the error message names the file.
    EXPECT_FALSE(Jorl::BuildImageFont(spec, &built, &error));
    EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos);
    spec.mFaceFile = kSans;
    spec.mPixelSize = 0;
    // A face that does open is still refused at a pixel size of zero.
    EXPECT_FALSE(Jorl::BuildImageFont(spec, &built, &error));
}

// What the build generated for the game.
TEST(Mkfont, TheGamesThreeFontsLoad)
{
    struct Case {
        const char* mName;
        size_t mLayers;
        int mPointSize;
    };
    // The layer count and point size expected of each generated font; diary alone has no second
    // layer.
    const Case cases[] = {{"small", 2, 14}, {"medium", 2, 22}, {"diary", 1, 20}};
    Jorl::FileFontHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The fonts are read from the build's JORL_GAMEFONTS_DIR, and one host serves all three.
        ImageFont font(&host, std::string(JORL_GAMEFONTS_DIR) + "/" + c.mName + ".txt");
        ASSERT_TRUE(font.mFontData->mLoaded);
        EXPECT_TRUE(host.mErrors.empty());
        EXPECT_EQ(font.mActiveLayers.size(), c.mLayers);
        EXPECT_EQ(font.GetDefaultPointSize(), c.mPointSize);
        // Loose bounds: the line is at least as tall as the point size, and the baseline lies
        // below its middle.
        EXPECT_GE(font.GetHeight(), c.mPointSize);
        EXPECT_GT(font.GetAscent(), font.GetHeight() / 2);
        for (wchar_t ch : Jorl::Latin1Characters())
            if (ch != L' ' && ch != 0xA0 && ch != 0xAD) {
                EXPECT_GT(font.CharWidth(ch), 1) << int(ch);
            }
        // Kerning must survive generation: "To" is narrower than T and o set side by side without
        // kerning.
        EXPECT_LT(font.StringWidth(L"To"), font.CharWidth(L'T') + font.CharWidth(L'o')) << "kerned";
        // Names beyond Latin-1: a Polish, a Greek and a Russian letter, each
        // with a picture that holds ink; a Chinese one is not in the faces.
        for (wchar_t ch : {wchar_t(0x141), wchar_t(0x3A9), wchar_t(0x416)}) {
            SCOPED_TRACE(int(ch));
            ASSERT_TRUE(font.HasCharacter(ch));
            EXPECT_GT(font.CharWidth(ch), 1);
            // The last active layer's picture, and the source rectangle it lists for the
            // character, are inspected.
            const Jorl::ActiveFontLayer& face = font.mActiveLayers.back();
            const auto rect = face.mSourceRects.find(ch);
            ASSERT_NE(rect, face.mSourceRects.end());
            uint32_t* pixels = face.mImage->GetPixels();
            int inked = 0;
            for (int y = rect->second.mY; y < rect->second.mY + rect->second.mHeight; ++y)
                for (int x = rect->second.mX; x < rect->second.mX + rect->second.mWidth; ++x)
                    inked += (pixels[size_t(y) * size_t(face.mImage->GetWidth()) + size_t(x)] >> 24) > 128 ? 1 : 0;
            EXPECT_GT(inked, 8);
        }
        // HasCharacter must answer false for a character the fonts lack.
        EXPECT_FALSE(font.HasCharacter(wchar_t(0x4E2D)));
    }
}

} // namespace
