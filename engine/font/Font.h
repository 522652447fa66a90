#pragma once
// The abstract font through which all text is measured and drawn. It holds
// the four line metrics; the concrete fonts (image fonts, system fonts) set
// them when they are built and supply the widths and the drawing.
//
// Header-only on purpose: the drawing context keeps a current font and
// calls it only through these virtual operations, so the image library can
// hold fonts without linking the font library.
//
// Text is a wide string of UTF-16 code units. x is the pen's left edge and y
// the baseline, both in the drawing context's coordinates before its
// translation.
#include <string>

#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

namespace Jorl {

class Graphics;

class Font {
public:
    int mAscent = 0;        // top of the line's cell down to the baseline
    int mAscentPadding = 0; // what layout may take off the height
    int mHeight = 0;        // height of one line's cell
    int mLineSpacingOffset = 0;

    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;

    virtual ~Font() = default;
    virtual int GetAscent() const { return mAscent; }
    virtual int GetAscentPadding() const { return mAscentPadding; }
    // Not clamped: negative when the ascent exceeds the height.
    virtual int GetDescent() const { return mHeight - mAscent; }
    virtual int GetHeight() const { return mHeight; }
    virtual int GetLineSpacingOffset() const { return mLineSpacingOffset; }
    // Baseline to baseline.
    virtual int GetLineSpacing() const { return mHeight + mLineSpacingOffset; }
    // Width of the text as written: colour codes are not interpreted here.
    virtual int StringWidth(const std::wstring& /*text*/) { return 0; }
    virtual int CharWidth(wchar_t c) { return StringWidth(std::wstring(1, c)); }
    // The width c adds after previous (0 before the first character); fonts
    // with kerning add the pair's adjustment.
    virtual int CharWidthKern(wchar_t c, wchar_t /*previous*/) { return CharWidth(c); }
    // Draws with the baseline at y. The font applies the context's
    // translation itself (or draws through the context); clip is in
    // destination coordinates and a font may rely on the context's clip
    // instead.
    virtual void DrawString(Graphics* /*g*/, int /*x*/, int /*y*/, const std::wstring& /*text*/,
                            const Color& /*color*/, const Rect& /*clip*/)
    {
    }
    // A new copy owned by the caller.
    virtual Font* Duplicate() const = 0;
};

} // namespace Jorl
