#pragma once
// The system's text faces, standing where the window system's font and
// text routines stood: a face is found by family name and style through
// fontconfig and rendered with FreeType, anti-aliased. It measures lines
// with whole-pixel advances (no kerning, as the text routine placed
// glyphs) and renders a line's coverage into an 8-bit mask, which the
// fonts turn into pixels.
//
// A face is used by one thread at a time; different faces may be used on
// different threads.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Jorl::Platform {

// A face file chosen for a family and style.
struct FaceFile {
    std::string mPath;
    int mIndex = 0;
    // The file has no such weight or slant: made bold or slanted by hand.
    bool mSynthesizeBold = false;
    bool mSynthesizeItalic = false;
};

// The file fontconfig chooses for the family (its best match: a family it
// does not know gets the default sans face); a family registered with
// RegisterFaceFile gets that file. mPath is empty when nothing is found.
FaceFile FindFaceFile(const std::string& family, bool bold, bool italic);
// Pins a family to a file, ahead of fontconfig: tests use it so that their
// pixels do not depend on what else is installed.
void RegisterFaceFile(const std::string& family, const std::string& path);

class TextFace {
public:
    // One glyph as the face renders it.
    struct Glyph {
        int mAdvance = 0;
        int mLeft = 0; // the picture's left edge from the pen
        int mTop = 0;  // its top row above the baseline
        int mWidth = 0;
        int mHeight = 0;
        std::vector<uint8_t> mCoverage; // mWidth x mHeight, rows without gaps
    };

    // characterHeight is the em height in pixels (a character height, not a
    // cell height). Null when no face file can be found or opened.
    static std::unique_ptr<TextFace> Open(const std::string& family, int characterHeight, bool bold, bool italic,
                                          bool underline);
    static std::unique_ptr<TextFace> OpenFile(const FaceFile& file, int characterHeight, bool underline);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    const FaceFile& GetFile() const { return mFile; }
    // Cell metrics: the ascent and descent the face declares for its whole
    // character set, so every line of a size is equally high.
    int GetAscent() const { return mAscent; }
    int GetDescent() const { return mDescent; }
    int GetHeight() const { return mAscent + mDescent; }

    // The advance of one line; line breaks and other control characters
    // add nothing.
    int LineWidth(const std::wstring& text) const;
    // The widest line, lines ending at "\r\n", "\n" or "\r".
    int TextWidth(const std::wstring& text) const;
    // Adds the coverage of one line, its pen starting at x and its cell's
    // top at top, into the mask (width x height bytes, rows stride apart);
    // overlapping glyphs combine as if drawn one over the other. What falls
    // outside the mask is cut.
    void RenderLine(const std::wstring& text, int x, int top, uint8_t* mask, int width, int height,
                    int stride) const;

    // For building glyph pictures ahead of time: whether the face has the
    // character, its glyph, and the face's own kerning of a pair in whole
    // pixels (the text routines above never kern).
    bool HasGlyph(char32_t c) const;
    Glyph GetGlyph(char32_t c) const;
    int Kerning(char32_t left, char32_t right) const;

private:
    struct Library;

    TextFace() = default;
    const Glyph& CachedGlyph(char32_t c) const;

    FaceFile mFile;
    std::unique_ptr<Library> mLibrary;
    int mAscent = 0;
    int mDescent = 0;
    bool mUnderline = false;
    int mUnderlineTop = 0; // rows below the baseline
    int mUnderlineThickness = 0;
    mutable std::mutex mMutex;
    mutable std::map<char32_t, Glyph> mGlyphs;
};

} // namespace Jorl::Platform
