/*
 * Turns the drawing context's output into text that a test can compare line by line.
 * RecordingImage overrides the destination operations and, for each call, appends one formatted
 * line to its own mLog without touching pixels. FixedFont answers width queries from a table and
 * appends each string it is asked to draw to a Log it was handed. The free helpers give every
 * rectangle, colour, image name and wide string one fixed spelling, so expected lines in the tests
 * must use exactly those spellings.
 */
#pragma once
// Fixtures for the drawing-context tests: an image that records every
// drawing call it receives as one line of text, and a font with fixed
// widths that records what it is asked to draw.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "engine/util/Matrix3x3.h"

namespace GraphicsTest {

using Log = std::vector<std::string>;

// Formats printf-style into a 512-byte stack buffer. vsnprintf cuts longer output and still ends
// it with a terminator, so an overlong log line comes back shortened instead of overrunning the
// buffer, and would then fail to match its expected text.
inline std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Spells a rectangle as [x,y,width,height]; for example, Rect(3,4,7,6) becomes [3,4,7,6]. The
// width and height are printed, not the right and bottom edges.
inline std::string R(const Jorl::Rect& r)
{
    return Format("[%d,%d,%d,%d]", r.mX, r.mY, r.mWidth, r.mHeight);
}

// Spells a colour as (red,green,blue,alpha), so opaque white is (255,255,255,255) and
// Color(1,2,3,0) is (1,2,3,0).
inline std::string C(const Jorl::Color& c)
{
    return Format("(%d,%d,%d,%d)", c.mRed, c.mGreen, c.mBlue, c.mAlpha);
}

// A null source prints as null instead of being dereferenced, so a call that forwards a null image
// still produces a readable line.
inline std::string Name(const Jorl::Image* image)
{
    return image ? image->mFilePath : std::string("null");
}

// Copies characters below 128 as single bytes and replaces every other character with '?', so the
// font's log stays narrow text; an empty string gives an empty result.
inline std::string Narrow(const std::wstring& text)
{
    std::string s;
    for (wchar_t c : text)
        s += c < 128 ? char(c) : '?';
    return s;
}

// Logs each call with its arguments; the source image is named by its
// mFilePath. Draws nothing.
class RecordingImage : public Jorl::Image {
public:
    // Holds one entry per received call, in the order received; tests compare it whole, index into
    // it, or clear it between steps.
    Log mLog;

    RecordingImage(int width, int height, const std::string& name = "dest")
    {
        mWidth = width;
        mHeight = height;
        mFilePath = name;
    }

    // Logs the point count, colour, mode and offsets but neither the points nor the clip, and
    // returns false.
    bool FillPolygonHardware(const Jorl::Point*, int pointCount, const Jorl::Rect*, const Jorl::Color& color,
                             int drawMode, int offsetX, int offsetY) override
    {
        mLog.push_back(Format("FillPolygon %d %s %d %d %d", pointCount, C(color).c_str(), drawMode, offsetX,
                              offsetY));
        return false;
    }
    void FillRect(const Jorl::Rect& rect, const Jorl::Color& color, int drawMode) override
    {
        mLog.push_back("FillRect " + R(rect) + " " + C(color) + Format(" %d", drawMode));
    }
    void DrawRect(const Jorl::Rect& rect, const Jorl::Color& color, int drawMode) override
    {
        mLog.push_back("DrawRect " + R(rect) + " " + C(color) + Format(" %d", drawMode));
    }
    void ClearRect(const Jorl::Rect& rect) override { mLog.push_back("ClearRect " + R(rect)); }
    void DrawLine(double x1, double y1, double x2, double y2, const Jorl::Color& color, int drawMode) override
    {
        mLog.push_back(Format("DrawLine %g %g %g %g ", x1, y1, x2, y2) + C(color) + Format(" %d", drawMode));
    }
    void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Jorl::Color& color,
                             int drawMode) override
    {
        mLog.push_back(Format("DrawLineAA %g %g %g %g ", x1, y1, x2, y2) + C(color) + Format(" %d", drawMode));
    }
    // Only the number of spans is logged, so a test can tell how many spans were filled but not
    // where they were.
    void FillSpans(const Jorl::Span*, int spanCount, const Jorl::Color& color, int drawMode) override
    {
        mLog.push_back(Format("FillSpans %d ", spanCount) + C(color) + Format(" %d", drawMode));
    }
    void FillSpansWithCoverage(const Jorl::Span*, int spanCount, const Jorl::Color& color, int drawMode,
                               const uint8_t*, int, int, int) override
    {
        mLog.push_back(Format("FillSpansWithCoverage %d ", spanCount) + C(color) + Format(" %d", drawMode));
    }
    void BlitImage(Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect, const Jorl::Color& color,
                   int drawMode) override
    {
        mLog.push_back(Format("Blit %s %d %d ", Name(source).c_str(), x, y) + R(sourceRect) + " " + C(color) +
                       Format(" %d", drawMode));
    }
    // %g drops trailing zeros, so 10.75f prints as 10.75 and 2.0f as 2, which is how the expected
    // strings write float positions.
    void BlitImageAtFloat(Jorl::Image* source, float x, float y, const Jorl::Rect& sourceRect,
                          const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode) override
    {
        mLog.push_back(Format("AtFloat %s %g %g ", Name(source).c_str(), x, y) + R(sourceRect) + " clip" +
                       R(clipRect) + " " + C(color) + Format(" %d", drawMode));
    }
    void BlitImageRotated(Jorl::Image* source, float x, float y, const Jorl::Rect& sourceRect,
                          const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode, double angle,
                          float centreX, float centreY) override
    {
        mLog.push_back(Format("Rotated %s %g %g ", Name(source).c_str(), x, y) + R(sourceRect) + " clip" +
                       R(clipRect) + " " + C(color) +
                       Format(" %d angle %g centre %g %g", drawMode, angle, centreX, centreY));
    }
    void BlitImageStretched(Jorl::Image* source, const Jorl::Rect& destRect, const Jorl::Rect& sourceRect,
                            const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode,
                            bool quickStretch) override
    {
        mLog.push_back("Stretch " + Name(source) + " " + R(destRect) + " " + R(sourceRect) + " clip" +
                       R(clipRect) + " " + C(color) + Format(" %d quick %d", drawMode, int(quickStretch)));
    }
    // Logs only the first two rows of the matrix. The source rectangle comes after the draw mode
    // here, whereas the other blits log it right after the position.
    void BlitImageMatrix(Jorl::Image* source, float x, float y, const Jorl::Matrix3x3& m,
                         const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode,
                         const Jorl::Rect& sourceRect, bool smooth) override
    {
        mLog.push_back(Format("Matrix %s %g %g {%g %g %g; %g %g %g} ", Name(source).c_str(), x, y, m.m[0][0],
                              m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2]) +
                       "clip" + R(clipRect) + " " + C(color) + Format(" %d ", drawMode) + R(sourceRect) +
                       Format(" smooth %d", int(smooth)));
    }
    // The vertex array is not logged; only the triangle count identifies what was drawn.
    void BlitTexturedTriangles(Jorl::Image* source, const Jorl::TriVertex (*)[3], int triangleCount,
                               const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode, float offsetX,
                               float offsetY, bool smooth) override
    {
        mLog.push_back(Format("Triangles %s %d ", Name(source).c_str(), triangleCount) + "clip" + R(clipRect) +
                       " " + C(color) + Format(" %d %g %g smooth %d", drawMode, offsetX, offsetY, int(smooth)));
    }
    void BlitImageMirrored(Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect,
                           const Jorl::Color& color, int drawMode) override
    {
        mLog.push_back(Format("BlitMirrored %s %d %d ", Name(source).c_str(), x, y) + R(sourceRect) + " " +
                       C(color) + Format(" %d", drawMode));
    }
    void BlitImageStretchedMirrored(Jorl::Image* source, const Jorl::Rect& destRect, const Jorl::Rect& sourceRect,
                                    const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode,
                                    bool quickStretch) override
    {
        mLog.push_back("StretchMirrored " + Name(source) + " " + R(destRect) + " " + R(sourceRect) + " clip" +
                       R(clipRect) + " " + C(color) + Format(" %d quick %d", drawMode, int(quickStretch)));
    }
};

// A plain source image of a given size, named for the log.
class SourceImage : public Jorl::Image {
public:
    SourceImage(int width, int height, const std::string& name = "src")
    {
        mWidth = width;
        mHeight = height;
        mFilePath = name;
    }
};

// Every character is 10 pixels wide unless given otherwise; ascent 8,
// ascent padding 2, height 12, line-spacing offset 3 (line spacing 15).
// Kerning: a character after itself is 1 pixel narrower. Drawing logs the
// text with the position, colour and clip it was given, and the context's
// translation; like a system font it skips the empty draw target.
class FixedFont : public Jorl::Font {
public:
    // Not owned by the font; while it stays null, DrawString records nothing.
    Log* mLog = nullptr;
    // Per-character widths that override mDefaultWidth; characters missing from the map fall back
    // to it.
    std::map<wchar_t, int> mWidths;
    int mDefaultWidth = 10;
    bool mKerning = false;

    explicit FixedFont(Log* log = nullptr) : mLog(log)
    {
        mAscent = 8;
        mAscentPadding = 2;
        mHeight = 12;
        mLineSpacingOffset = 3;
    }

    int Width(wchar_t c) const
    {
        auto it = mWidths.find(c);
        return it == mWidths.end() ? mDefaultWidth : it->second;
    }
    // Adds CharWidthKern for each character, starting with 0 as the previous one, so the first
    // character is never kerned unless it is itself 0. With kerning on and default widths, L"aab"
    // is 10 + 9 + 10 = 29. With kerning off it is 30, and an empty string is 0.
    int StringWidth(const std::wstring& text) override
    {
        int width = 0;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            width += CharWidthKern(c, previous);
            previous = c;
        }
        return width;
    }
    int CharWidthKern(wchar_t c, wchar_t previous) override
    {
        return Width(c) - (mKerning && c == previous ? 1 : 0);
    }
    // The position is logged as the caller passed it, with the context's translation logged
    // separately. This lets a test see whether the translation was already applied or was left for
    // the font.
    void DrawString(Jorl::Graphics* g, int x, int y, const std::wstring& text, const Jorl::Color& color,
                    const Jorl::Rect& clip) override
    {
        if (mLog && g->mDestination != &Jorl::EmptyDrawTarget)
            mLog->push_back(Format("Text '%s' %d %d ", Narrow(text).c_str(), x, y) + C(color) + " clip" + R(clip) +
                            Format(" t %g %g", g->mTranslationX, g->mTranslationY));
    }
    // Copy-constructs, so the duplicate shares the same log pointer and gets its own copy of the
    // width table and kerning switch.
    Jorl::Font* Duplicate() const override { return new FixedFont(*this); }
};

} // namespace GraphicsTest
