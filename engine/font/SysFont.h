#pragma once
// A font of the system's own faces (see engine/platform/text): a family
// name and point size at 96 pixels per inch, anti-aliased. It has two
// drawing paths: onto a display image's surface, blending each pass's
// coverage straight in; and onto any other image, through a picture of the
// text with its coverage as alpha, drawn through the drawing context like
// any other image.
#include "engine/font/Font.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Jorl {

namespace Platform {
class TextFace;
}

class JorlAppBase;
class MemoryImage;

class SysFont : public Font {
public:
    static constexpr int kAnsiCharset = 0;
    static constexpr int kPixelsPerInch = 96;

    // The application is kept for the callers' sake; the resolution is
    // always kPixelsPerInch.
    SysFont(JorlAppBase* application, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
            bool underline);
    SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
    // A face of its own from the same request; shadow and double draw off.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // The widest line; 0 for an empty string.
    int StringWidth(const std::wstring& text) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clip) override;
    Font* Duplicate() const override;

    // The em height in pixels for a point size: points x ppi / 72 to the
    // nearest whole pixel, halves away from zero.
    static int CharacterHeight(int pointSize, int pixelsPerInch);
    // The memory path's picture: the text's cell with LineMargin columns on
    // either side (StringWidth + 2 x LineMargin by the height), the pen
    // starting after the left margin, each pixel the text colour (its
    // alpha unused) with the coverage of all passes as alpha, not
    // premultiplied; null when the text has no width or the font no face.
    // The caller owns it.
    MemoryImage* RenderText(const std::wstring& text, const Color& color);
    // Room beside a line for glyphs that reach past their advance at either
    // end (a last letter's overhang, a shadow's extra column): both paths
    // render a line with it, so that no glyph loses a column.
    int LineMargin() const;

    JorlAppBase* mApplication = nullptr;
    std::string mFace;
    int mPointSize = 0;
    int mCharSet = kAnsiCharset;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    // A black copy one pixel right and down under the text.
    bool mShadow = false;
    // Every pass drawn again one pixel to the right.
    bool mDoubleDraw = false;

private:
    struct Pass {
        int mX, mY;
        uint32_t mRgb;
    };
    // A line's coverage as the surface path blends it: the mask with room
    // for glyphs that reach past either end, and each row's covered stretch.
    struct LineMask {
        std::wstring mText;
        int mMargin = 0, mWidth = 0;
        std::vector<uint8_t> mCoverage;
        std::vector<std::pair<int, int>> mCovered;
    };
    // The memory path's picture of a line in a colour and the passes' flags.
    struct LinePicture {
        std::wstring mText;
        uint32_t mRgb = 0;
        bool mShadow = false, mDoubleDraw = false;
        std::unique_ptr<MemoryImage> mPicture;
    };
    // Text is mostly drawn again frame after frame: the lines drawn lately
    // are kept, most recent first, so that each is laid out once.
    static constexpr size_t kKeptLines = 32;

    std::vector<Pass> Passes(const Color& color) const;
    void OpenFace();
    const LineMask* CachedMask(const std::wstring& text);
    MemoryImage* CachedPicture(const std::wstring& text, const Color& color);

    std::unique_ptr<Platform::TextFace> mTextFace;
    std::mutex mLinesLock;
    std::vector<LineMask> mMasks;
    std::vector<LinePicture> mPictures;
};

} // namespace Jorl
