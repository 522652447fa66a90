/*
 * Turns an image-font spec into a glyph picture and a descriptor text, then writes both to disk.
 * BuildImageFont opens the face at the spec's pixel size, keeps the wanted characters the face
 * has, and draws them in rows of the picture. It appends the descriptor's commands in a fixed
 * order: metrics, one block per row, kerning, then an optional shadow layer. WriteImageFont takes
 * the filled BuiltImageFont and saves the PNG and the UTF-16 descriptor. QuoteDescriptorText
 * quotes every character token and the image name, and GameFontSpecs supplies the three specs that
 * main feeds through build then write.
 */
#include "tools/mkfont/FontBuilder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/image/ImageLib.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/text/TextFace.h"
#include "engine/util/Format.h"

namespace Jorl {

namespace {

// Upper bound on ImageFontSpec::mPixelSize, checked by BuildImageFont.
constexpr int kMaxPixelSize = 256;

// Space-separated decimals, as a descriptor number list; an empty vector gives an empty string.
std::wstring JoinInts(const std::vector<int>& values)
{
    std::wstring out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? L" " : L"") + FormatWString(L"%d", values[i]);
    return out;
}

// Each text quoted as its own token, space-separated.
std::wstring JoinTexts(const std::vector<std::wstring>& texts)
{
    std::wstring out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? L" " : L"") + QuoteDescriptorText(texts[i]);
    return out;
}

} // namespace

// 95 printable ASCII plus 96 characters from 160 on give 191; the control range 127 to 159 is
// skipped.
std::wstring Latin1Characters()
{
    std::wstring characters;
    for (wchar_t c = 32; c < 256; ++c)
        if (c < 127 || c >= 160)
            characters += c;
    return characters;
}

std::wstring GameCharacters()
{
    // Latin-1, Latin Extended-A and -B, Greek and Cyrillic: the letters of
    // the names players type; the builder keeps those the face has.
    std::wstring characters = Latin1Characters();
    // Inclusive ranges, adding 336 + 144 + 256 = 736 code points to Latin-1's 191, 927 in all.
    for (const auto& [first, last] : {std::pair<wchar_t, wchar_t>{0x100, 0x24F}, {0x370, 0x3FF}, {0x400, 0x4FF}})
        for (wchar_t c = first; c <= last; ++c)
            characters += c;
    return characters;
}

std::wstring QuoteDescriptorText(const std::wstring& text)
{
    // The reader drops a lone quote of the delimiting kind and keeps one that
    // follows another; so the delimiter is the kind the text does not end
    // with, and each such quote inside is one escaped quote after a quote,
    // two elsewhere. Backslashes are escaped.
    const wchar_t quote = !text.empty() && text.back() == L'\'' ? L'"' : L'\'';
    std::wstring quoted(1, quote);
    for (wchar_t c : text) {
        if (c == quote) {
            // The last output character is the delimiter only right after the opening quote or an
            // escaped quote, so "it's" gives 'it\'\'s' while "x'" is delimited by double quotes
            // and stays "x'".
            quoted += quoted.back() == quote ? std::wstring{L'\\', quote} : std::wstring{L'\\', quote, L'\\', quote};
        } else {
            if (c == L'\\')
                quoted += L'\\';
            quoted += c;
        }
    }
    return quoted + quote;
}

bool BuildImageFont(const ImageFontSpec& spec, BuiltImageFont* out, std::string* error)
{
    // The row arithmetic below divides by mGlyphsPerRow, so it must be at least 1.
    if (spec.mPixelSize < 1 || spec.mPixelSize > kMaxPixelSize || spec.mGlyphsPerRow < 1) {
        *error = FormatString("%s: pixel size %d is out of range", spec.mName.c_str(), spec.mPixelSize);
        return false;
    }
    auto face = Platform::TextFace::OpenFile(Platform::FaceFile{spec.mFaceFile}, spec.mPixelSize, false);
    if (!face) {
        *error = "cannot read the face " + spec.mFaceFile;
        return false;
    }
    // Every row of the picture is one cell of cellHeight pixels, with the baseline at ascent from
    // its top.
    const int ascent = face->GetAscent(), cellHeight = face->GetHeight();

    std::vector<wchar_t> characters;
    std::vector<Platform::TextFace::Glyph> glyphs;
    // characters and glyphs stay index-parallel; a space is kept even when the face reports no
    // glyph for it.
    for (wchar_t c : spec.mCharacters) {
        if (!face->HasGlyph(char32_t(c)) && c != L' ')
            continue;
        characters.push_back(c);
        glyphs.push_back(face->GetGlyph(char32_t(c)));
    }

    // Rows of glyphs; each glyph's span is its picture plus one clear
    // column, so that scaled copies do not bleed into their neighbours.
    const size_t perRow = size_t(spec.mGlyphsPerRow);
    // Rounded-up division, e.g. 191 characters at 32 per row give (191 + 31) / 32 = 6 rows; no
    // characters give no rows and a 1 x 1 picture.
    const size_t rows = (characters.size() + perRow - 1) / perRow;
    std::vector<int> spans(characters.size());
    int width = 1;
    for (size_t r = 0; r < rows; ++r) {
        int rowWidth = 0;
        for (size_t i = r * perRow; i < std::min(characters.size(), (r + 1) * perRow); ++i) {
            spans[i] = glyphs[i].mWidth + 1;
            rowWidth += spans[i];
        }
        width = std::max(width, rowWidth);
    }
    out->mWidth = width;
    out->mHeight = std::max<int>(1, int(rows) * cellHeight);
    // Every pixel starts at 0, fully transparent, so the clear columns and the empty cell area
    // need no drawing.
    out->mPixels.assign(size_t(out->mWidth) * size_t(out->mHeight), 0);
    out->mGlyphCount = int(characters.size());

    std::wstring& d = out->mDescriptor;
    d = L"# " + std::wstring(spec.mTitle.begin(), spec.mTitle.end()) + L"\n";
    d += L"# Made by mkfont: glyphs white, their coverage as alpha; the text colour tints them.\n";
    d += FormatWString(L"SetDefaultPointSize %d;\n", spec.mPixelSize);
    d += L"CreateLayer Main;\n";
    // The image is named after the spec's stem, matching the PNG that WriteImageFont writes when
    // given the same name, as main does.
    d += L"LayerSetImage Main " + QuoteDescriptorText(std::wstring(spec.mName.begin(), spec.mName.end()) + L".png") +
         L";\n";
    d += FormatWString(L"LayerSetAscent Main %d;\nLayerSetHeight Main %d;\n", ascent, cellHeight);

    for (size_t r = 0; r < rows; ++r) {
        const size_t first = r * perRow, last = std::min(characters.size(), first + perRow);
        std::vector<std::wstring> texts;
        std::vector<int> rowSpans, advances;
        std::wstring offsets;
        int x = 0;
        for (size_t i = first; i < last; ++i) {
            const auto& g = glyphs[i];
            texts.emplace_back(1, characters[i]);
            rowSpans.push_back(spans[i]);
            advances.push_back(g.mAdvance);
            // Only the horizontal bearing is written; the vertical offset is always 0 because the
            // baseline is fixed by the cell.
            offsets += FormatWString(i == first ? L"(%d 0)" : L" (%d 0)", g.mLeft);
            // The glyph's baseline lies at the row's ascent; rows of the
            // picture past the cell are cut.
            const int top = int(r) * cellHeight + ascent - g.mTop;
            for (int gy = 0; gy < g.mHeight; ++gy) {
                const int y = top + gy;
                // Only vertical clipping is needed: a span is always mWidth + 1 wide, so columns
                // never leave the glyph's span.
                if (y < int(r) * cellHeight || y >= int(r + 1) * cellHeight)
                    continue;
                for (int gx = 0; gx < g.mWidth; ++gx) {
                    const uint32_t alpha = g.mCoverage[size_t(gy * g.mWidth + gx)];
                    // Coverage becomes the alpha byte over white, e.g. 0x80 gives 0x80FFFFFF; zero
                    // coverage stays 0.
                    out->mPixels[size_t(y) * size_t(out->mWidth) + size_t(x + gx)] =
                        alpha ? (alpha << 24 | 0x00FFFFFFu) : 0;
                }
            }
            // Moving by the span leaves the clear column before the next glyph.
            x += spans[i];
        }
        const std::wstring row = FormatWString(L"%d", int(r));
        d += L"\nDefine Chars" + row + L" (" + JoinTexts(texts) + L");\n";
        // The rectangles start at x 0 on the row's top and are cellHeight tall, one per span in
        // order, so each character gets the rectangle of its span.
        d += FormatWString(L"CreateHorzSpanRectList Rects%s (0 %d 0 %d) (", row.c_str(), int(r) * cellHeight,
                           cellHeight) +
             JoinInts(rowSpans) + L");\n";
        d += L"LayerSetImageMap Main Chars" + row + L" Rects" + row + L";\n";
        d += L"LayerSetCharWidths Main Chars" + row + L" (" + JoinInts(advances) + L");\n";
        d += L"LayerSetCharOffsets Main Chars" + row + L" (" + offsets + L");\n";
    }

    std::vector<std::wstring> pairs;
    std::vector<int> kerning;
    // Every ordered pair is asked, n squared lookups; only non-zero kerning, held to -128..127, is
    // recorded.
    for (wchar_t a : characters) {
        for (wchar_t b : characters) {
            const int k = std::clamp(face->Kerning(char32_t(a), char32_t(b)), -128, 127);
            if (k != 0) {
                pairs.push_back(std::wstring{a, b});
                kerning.push_back(k);
            }
        }
    }
    out->mKerningPairs = int(pairs.size());
    if (!pairs.empty()) {
        d += L"\n# The face's kerning, in pixels.\n";
        // The pair list and the value list are index-parallel.
        d += L"LayerSetKerningPairs Main (" + JoinTexts(pairs) + L")\n  (" + JoinInts(kerning) + L");\n";
    }

    // The shadow copies Main, is moved by the offset and tinted black at the given alpha; %.2f
    // writes 0.6 as 0.60.
    if (spec.mShadow) {
        d += L"\n# A shadow under the whole face.\nCreateLayerFrom Shadow Main;\n";
        d += FormatWString(L"LayerSetOffset Shadow (%d %d);\n", spec.mShadowOffset.mX, spec.mShadowOffset.mY);
        d += FormatWString(L"LayerSetColorMult Shadow (0 0 0 %.2f);\n", spec.mShadowAlpha);
        d += L"LayerSetBaseOrder Shadow -1;\n";
    }
    return true;
}

bool WriteImageFont(const BuiltImageFont& font, const std::string& folder, const std::string& name,
                    std::string* error)
{
    // The game may be run by any user of the machine it is installed on.
    const Platform::FileAccess access = Platform::FileAccess::Everyone;
    Platform::MakeFolderTree(folder, access);
    ImageLib::Image picture;
    if (!picture.Allocate(font.mWidth, font.mHeight)) {
        *error = "cannot hold the glyph picture of " + name;
        return false;
    }
    std::memcpy(picture.GetBits(), font.mPixels.data(), font.mPixels.size() * sizeof(uint32_t));
    // The PNG is written first, so a failed descriptor write leaves the picture in place.
    if (!ImageLib::WritePNG(folder + "/" + name + ".png", picture, ImageLib::PNGForm::Compact, access)) {
        *error = "cannot write " + folder + "/" + name + ".png";
        return false;
    }
    // 16-bit little-endian units after a byte-order mark.
    std::string bytes = "\xFF\xFE";
    // Each character gives its low 16 bits, low byte first, e.g. U+0416 becomes the bytes 16 04;
    // every game character is below U+FFFF.
    for (wchar_t c : font.mDescriptor) {
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
    }
    if (!Platform::WriteFileAtomically(folder + "/" + name + ".txt", bytes, access)) {
        *error = "cannot write " + folder + "/" + name + ".txt";
        return false;
    }
    return true;
}

// Fields not set here keep the struct defaults: small gets offset (1, 1) and alpha 0.5, diary no
// shadow, all 32 glyphs per row.
std::vector<ImageFontSpec> GameFontSpecs(const std::string& dejaVuFolder)
{
    std::vector<ImageFontSpec> specs(3);
    specs[0].mName = "small";
    specs[0].mTitle = "The small font: DejaVu Sans, 14 pixels, with a shadow.";
    specs[0].mFaceFile = dejaVuFolder + "/DejaVuSans.ttf";
    specs[0].mPixelSize = 14;
    specs[0].mShadow = true;

    specs[1].mName = "medium";
    specs[1].mTitle = "The medium font: DejaVu Sans Bold, 22 pixels, with a shadow.";
    specs[1].mFaceFile = dejaVuFolder + "/DejaVuSans-Bold.ttf";
    specs[1].mPixelSize = 22;
    specs[1].mShadow = true;
    specs[1].mShadowOffset = Point(2, 2);
    specs[1].mShadowAlpha = 0.6;

    specs[2].mName = "diary";
    specs[2].mTitle = "The diary font: DejaVu Serif Italic, 20 pixels, ink without a shadow.";
    specs[2].mFaceFile = dejaVuFolder + "/DejaVuSerif-Italic.ttf";
    specs[2].mPixelSize = 20;
    for (ImageFontSpec& spec : specs)
        spec.mCharacters = GameCharacters();
    return specs;
}

} // namespace Jorl
