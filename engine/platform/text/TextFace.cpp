/*
 * Finds face files through a pinned registry or fontconfig, opens them with FreeType at a pixel
 * size, and turns them into cell metrics, cached glyph coverage and rendered line masks. The
 * registry map is shared process-wide under its own mutex. Each face's mutex guards its FreeType
 * face and its glyph cache, and every public method that reaches CachedGlyph or the face locks it
 * first. CachedGlyph itself takes no lock and relies on its caller holding mMutex.
 */
#include "engine/platform/text/TextFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace Jorl::Platform {

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string>& Registered()
{
    // Maps a family name to a file path. Registering a family again replaces its path.
    static std::map<std::string, std::string> files;
    return files;
}

// Font units to whole pixels, to the nearest.
int Scale(long value, int characterHeight, int unitsPerEm)
{
    // FT_MulDiv rounds to the nearest pixel. For example, a value of 1854 at height 16 and 2048
    // units per em gives 29664/2048 ≈ 14.48, so 14.
    if (unitsPerEm <= 0)
        return 0;
    return int(FT_MulDiv(value, characterHeight, unitsPerEm));
}

// Control characters get an empty glyph with zero advance, which is why line breaks add nothing to
// widths.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The code points of the text; a surrogate pair is one, a lone surrogate
// stands for itself.
template <typename Visit>
void ForEachCodePoint(const std::wstring& text, Visit visit)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = char32_t(text[i]) & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = char32_t(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        visit(c);
    }
}

} // namespace

// Owns the FreeType library and the one face made from it. The face is released before the
// library, and a handle left null after a failed step is skipped.
struct TextFace::Library {
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    ~Library()
    {
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }
};

void RegisterFaceFile(const std::string& family, const std::string& path)
{
    std::lock_guard lock(RegistryMutex());
    Registered()[family] = path;
}

FaceFile FindFaceFile(const std::string& family, bool bold, bool italic)
{
    std::lock_guard lock(RegistryMutex());
    FaceFile found;
    // A registered family returns index 0 and no synthesis flags; Open sets the style flags
    // itself.
    if (auto it = Registered().find(family); it != Registered().end()) {
        found.mPath = it->second;
        return found;
    }
    // The configuration is loaded once and freed at exit, so that nothing of
    // it is left behind for the leak checker.
    static const bool initialised = [] {
        // FcInit runs once per process, and if it fails every later lookup returns an empty path
        // without trying again.
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (!initialised)
        return found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration rules are applied first and the defaults after them, and only then is the
    // pattern matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return found;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The path is copied into the result because the string belongs to match, which is
        // destroyed below.
        found.mPath = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.mIndex = index;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Bold is faked only when the best match is lighter than demibold, and italic only when it
        // is upright; an oblique match already counts as slanted.
        found.mSynthesizeBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        found.mSynthesizeItalic = italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

std::unique_ptr<TextFace> TextFace::Open(const std::string& family, int characterHeight, bool bold, bool italic,
                                         bool underline)
{
    FaceFile file = FindFaceFile(family, bold, italic);
    if (file.mPath.empty())
        return nullptr;
    // A registered file stands for the family in every style.
    if (bold || italic) {
        // The registry lock is taken again because FindFaceFile released it. A pinned file has one
        // style, so the flags become exactly what was asked.
        std::lock_guard lock(RegistryMutex());
        if (Registered().count(family)) {
            file.mSynthesizeBold = bold;
            file.mSynthesizeItalic = italic;
        }
    }
    return OpenFile(file, characterHeight, underline);
}

std::unique_ptr<TextFace> TextFace::OpenFile(const FaceFile& file, int characterHeight, bool underline)
{
    // The constructor is private, so the face is built with new, not make_unique. On any early
    // return below, the unique_ptr frees the face and Library frees whatever was opened.
    std::unique_ptr<TextFace> face(new TextFace());
    face->mFile = file;
    face->mUnderline = underline;
    face->mLibrary = std::make_unique<Library>();
    Library& lib = *face->mLibrary;
    if (FT_Init_FreeType(&lib.mLibrary) != 0)
        return nullptr;
    if (FT_New_Face(lib.mLibrary, file.mPath.c_str(), file.mIndex, &lib.mFace) != 0)
        return nullptr;
    // Sizes of 0 or less draw nothing but still make a face.
    characterHeight = std::clamp(characterHeight, 1, 2048);
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(lib.mFace, 0, FT_UInt(characterHeight)) != 0)
        return nullptr;

    const FT_Face f = lib.mFace;
    const int unitsPerEm = f->units_per_EM;
    // The metrics that cover the whole character set, as the system's
    // text metrics give them; fonts without them fall back on the size's.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // The OS/2 table's win ascent and descent are used unless its version is 0xFFFF or both values
    // are zero. The fallback rounds the size's 26.6 metrics up. For example, an ascender of 912
    // (14.25 px) gives (912+63)>>6 = 15.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        face->mAscent = Scale(os2->usWinAscent, characterHeight, unitsPerEm);
        face->mDescent = Scale(os2->usWinDescent, characterHeight, unitsPerEm);
    } else {
        face->mAscent = int((f->size->metrics.ascender + 63) >> 6);
        face->mDescent = int((-f->size->metrics.descender + 63) >> 6);
    }
    // The thickness is at least one row, so a thin underline never vanishes.
    face->mUnderlineThickness = std::max(1, Scale(f->underline_thickness, characterHeight, unitsPerEm));
    // The font gives the position as negative below the baseline, so it is negated, and half the
    // thickness is taken off to centre the bar. For example, at 16 px and 2048 units per em,
    // position −150 and thickness 100 give top 1 and thickness 1.
    face->mUnderlineTop = Scale(-f->underline_position, characterHeight, unitsPerEm) - face->mUnderlineThickness / 2;
    return face;
}

TextFace::~TextFace() = default;

const TextFace::Glyph& TextFace::CachedGlyph(char32_t c) const
{
    // Each code point is loaded at most once. A repeat, including one whose load failed, returns
    // the stored glyph, and map nodes do not move, so the reference stays valid.
    auto [it, made] = mGlyphs.try_emplace(c);
    Glyph& glyph = it->second;
    if (!made || IsControl(c))
        return glyph;
    const FT_Face f = mLibrary->mFace;
    if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) != 0)
        return glyph;
    FT_GlyphSlot slot = f->glyph;
    // Synthesis changes the slot before the advance is read, so the advance is that of the changed
    // glyph.
    if (mFile.mSynthesizeBold)
        FT_GlyphSlot_Embolden(slot);
    if (mFile.mSynthesizeItalic)
        FT_GlyphSlot_Oblique(slot);
    // The 26.6 advance is rounded to the nearest pixel. For example, 544 (8.5 px) gives 576>>6 =
    // 9.
    glyph.mAdvance = int((slot->advance.x + 32) >> 6);
    // If rendering fails, the glyph keeps its advance but has no picture.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.mLeft = slot->bitmap_left;
    glyph.mTop = slot->bitmap_top;
    glyph.mWidth = int(bitmap.width);
    glyph.mHeight = int(bitmap.rows);
    glyph.mCoverage.assign(size_t(glyph.mWidth) * size_t(glyph.mHeight), 0);
    for (int y = 0; y < glyph.mHeight; ++y) {
        // FreeType rows are pitch bytes apart, so they are repacked to exactly mWidth bytes each.
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        uint8_t* out = glyph.mCoverage.data() + size_t(y) * size_t(glyph.mWidth);
        for (int x = 0; x < glyph.mWidth; ++x) {
            // Mono bitmaps pack 8 pixels per byte, most significant bit first. Gray levels are
            // stretched to 0–255, and any other pixel mode stays zero.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[x] = uint8_t(bitmap.num_grays == 256 ? row[x] : row[x] * 255 / std::max(1, bitmap.num_grays - 1));
        }
    }
    return glyph;
}

bool TextFace::HasGlyph(char32_t c) const
{
    std::lock_guard lock(mMutex);
    // A glyph index of 0 means the face has no glyph for the character.
    return FT_Get_Char_Index(mLibrary->mFace, c) != 0;
}

TextFace::Glyph TextFace::GetGlyph(char32_t c) const
{
    std::lock_guard lock(mMutex);
    // A copy is returned so the caller keeps the glyph after the lock is released.
    return CachedGlyph(c);
}

int TextFace::Kerning(char32_t left, char32_t right) const
{
    std::lock_guard lock(mMutex);
    const FT_Face f = mLibrary->mFace;
    // The pair's 26.6 kerning is rounded to the nearest pixel, and faces without kerning data give
    // 0.
    if (!FT_HAS_KERNING(f))
        return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return int((delta.x + 32) >> 6);
}

int TextFace::LineWidth(const std::wstring& text) const
{
    std::lock_guard lock(mMutex);
    int width = 0;
    ForEachCodePoint(text, [&](char32_t c) { width += CachedGlyph(c).mAdvance; });
    return width;
}

// Takes no lock itself; each LineWidth call locks for its own line.
int TextFace::TextWidth(const std::wstring& text) const
{
    int widest = 0;
    size_t start = 0;
    // With <=, a text ending in a line break measures one more, empty line, and empty text
    // measures one empty line, giving 0.
    while (start <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        widest = std::max(widest, LineWidth(text.substr(start, end - start)));
        if (end == text.size())
            break;
        // A "\r\n" pair is skipped as one break, while a lone '\r' or '\n' is one break each.
        start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
    }
    return widest;
}

void TextFace::RenderLine(const std::wstring& text, int x, int top, uint8_t* mask, int width, int height,
                          int stride) const
{
    std::lock_guard lock(mMutex);
    const int baseline = top + mAscent;
    // Over: the second coverage covers what the first left uncovered.
    auto add = [](uint8_t& to, int coverage) { to = uint8_t(to + coverage - (to * coverage + 127) / 255); };
    const int start = x;
    int pen = x;
    ForEachCodePoint(text, [&](char32_t c) {
        const Glyph& g = CachedGlyph(c);
        const int left = pen + g.mLeft, glyphTop = baseline - g.mTop;
        // Clipping to the mask gives empty ranges for glyphs wholly outside it, and the pen still
        // advances past them.
        const int x0 = std::max(0, left), x1 = std::min(width, left + g.mWidth);
        const int y0 = std::max(0, glyphTop), y1 = std::min(height, glyphTop + g.mHeight);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* from = g.mCoverage.data() + size_t(y - glyphTop) * size_t(g.mWidth);
            uint8_t* to = mask + ptrdiff_t(y) * stride;
            for (int px = x0; px < x1; ++px)
                if (const int coverage = from[px - left])
                    add(to[px], coverage);
        }
        pen += g.mAdvance;
    });
    // The underline runs from the starting pen to the final pen, clipped, so an empty line draws
    // none.
    const int x0 = std::max(0, start), x1 = std::min(width, pen);
    if (mUnderline && x0 < x1) {
        const int y0 = std::max(0, baseline + mUnderlineTop);
        const int y1 = std::min(height, baseline + mUnderlineTop + mUnderlineThickness);
        for (int y = y0; y < y1; ++y)
            std::fill(mask + ptrdiff_t(y) * stride + x0, mask + ptrdiff_t(y) * stride + x1, uint8_t(255));
    }
}

} // namespace Jorl::Platform
