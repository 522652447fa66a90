// Any bytes as text and rectangles for the drawing context: every call ends,
// and every rectangle that reaches the destination's fast blit lies inside
// both the source image and the clip, so nothing is read or written out of
// bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"

namespace {

class Reader {
public:
    // Each call consumes input bytes in order, so every value the test draws comes from the next
    // unread bytes; past the end Byte() answers 0, so a short input still gives defined values.
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    int Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    int Small() { return int(int8_t(Byte())); }           // -128 .. 127
    // The 16-bit value is signed and % keeps its sign, so the result runs from -1023 to 1023;
    // bytes 0xFF, 0xFF give int16_t -1 and so -1.
    int Medium() { return int(int16_t(Byte() | Byte() << 8)) % 1024; }
    size_t Left() const { return mSize - mPos; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Widths 0 to 15 by character, so zero-width and kerned text both occur.
class TestFont : public Jorl::Font {
public:
    // Fixed metrics, so every text call lays lines out the same way for the same input.
    TestFont()
    {
        mAscent = 9;
        mAscentPadding = 1;
        mHeight = 12;
        mLineSpacingOffset = 2;
    }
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
    // Characters whose code is a multiple of 16, such as '0', have width 0, and a repeat takes one
    // off; "aa" measures 1 + (1 - 1) = 1, and a repeated '0' measures -1.
    int CharWidthKern(wchar_t c, wchar_t previous) override { return int(c % 16) - (c == previous ? 1 : 0); }
    Jorl::Font* Duplicate() const override { return new TestFont(*this); }
};

bool Inside(const Jorl::Rect& r, int width, int height)
{
    // The sums are taken in 64 bits so that a large mX plus mWidth cannot wrap; in a 64-wide image
    // a rectangle at x 60 and 4 wide fits (64 <= 64), and one at 61 does not.
    return r.mX >= 0 && r.mY >= 0 && r.mWidth >= 1 && r.mHeight >= 1 && int64_t(r.mX) + r.mWidth <= width &&
           int64_t(r.mY) + r.mHeight <= height;
}

// Aborts when a blit would leave its source or its clip.
class CheckingImage : public Jorl::Image {
public:
    // Set by the test after the context's clip is settled; the blits compare against it.
    Jorl::Rect mClip;

    CheckingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    void Check(const Jorl::Image* source, const Jorl::Rect& sourceRect) const
    {
        if (!Inside(sourceRect, source->mWidth, source->mHeight))
            std::abort();
    }
    void CheckBlit(const Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect) const
    {
        Check(source, sourceRect);
        const Jorl::Rect dest(x, y, sourceRect.mWidth, sourceRect.mHeight);
        // The destination, shifted into the clip's own coordinates, must fit the clip's size; with
        // clip (10, 10, 20, 20), a blit at (8, 12) becomes (-2, 2) and aborts.
        if (!Inside(Jorl::Rect(dest.mX - mClip.mX, dest.mY - mClip.mY, dest.mWidth, dest.mHeight), mClip.mWidth,
                    mClip.mHeight) ||
            !Inside(dest, mWidth, mHeight))
            std::abort();
    }
    void BlitImage(Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect, const Jorl::Color&,
                   int) override
    {
        CheckBlit(source, x, y, sourceRect);
    }
    void BlitImageMirrored(Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect, const Jorl::Color&,
                           int) override
    {
        CheckBlit(source, x, y, sourceRect);
    }
    // The float, rotated, stretched and matrix blits check only the source rectangle, since their
    // destinations are not checked here.
    void BlitImageAtFloat(Jorl::Image* source, float, float, const Jorl::Rect& sourceRect, const Jorl::Rect&,
                          const Jorl::Color&, int) override
    {
        Check(source, sourceRect);
    }
    void BlitImageRotated(Jorl::Image* source, float, float, const Jorl::Rect& sourceRect, const Jorl::Rect&,
                          const Jorl::Color&, int, double, float, float) override
    {
        Check(source, sourceRect);
    }
    void BlitImageStretched(Jorl::Image* source, const Jorl::Rect&, const Jorl::Rect& sourceRect,
                            const Jorl::Rect&, const Jorl::Color&, int, bool) override
    {
        Check(source, sourceRect);
    }
    void BlitImageStretchedMirrored(Jorl::Image* source, const Jorl::Rect&, const Jorl::Rect& sourceRect,
                                    const Jorl::Rect&, const Jorl::Color&, int, bool) override
    {
        Check(source, sourceRect);
    }
    void BlitImageMatrix(Jorl::Image* source, float, float, const Jorl::Matrix3x3&, const Jorl::Rect&,
                         const Jorl::Color&, int, const Jorl::Rect& sourceRect, bool) override
    {
        Check(source, sourceRect);
    }
};

// Bytes to text over an alphabet rich in what the text calls look at.
std::wstring ReadText(Reader& in)
{
    static const wchar_t kAlphabet[] = L"^^^^  \n0F9faozoldclrab";
    std::wstring text;
    // Takes every byte left, up to 200, so when 200 or fewer remain the Small() read after the
    // text calls gets 0.
    const size_t length = std::min<size_t>(in.Left(), 200);
    for (size_t i = 0; i < length; ++i) {
        const int b = in.Byte();
        // Bytes below 200 pick from the 22 alphabet characters (the array's size less its
        // terminating zero); bytes 200 to 255 go in as those character codes.
        text += b < 200 ? kAlphabet[b % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)] : wchar_t(b);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    // The 64 x 48 destination is the bound every positioned blit is checked against.
    CheckingImage dest(64, 48);
    Jorl::Image source;
    // Each dimension runs from 1 to 40 and each cel count from 1 to 5, never zero even on empty
    // input.
    source.mWidth = 1 + in.Byte() % 40;
    source.mHeight = 1 + in.Byte() % 40;
    source.mCelColumns = 1 + in.Byte() % 5;
    source.mCelRows = 1 + in.Byte() % 5;

    TestFont font;
    Jorl::Graphics g(&dest);
    g.SetFont(&font);
    g.Translate(in.Small(), in.Small());
    g.SetClipRect(in.Small(), in.Small(), in.Medium(), in.Medium());
    if (in.Byte() & 1)
        g.SetScale(float(in.Small()) / 16.0f, float(in.Small()) / 16.0f, float(in.Small()), float(in.Small()));
    // Copied after translation, clip and scale are all applied, so the checks use the clip the
    // context ends with.
    dest.mClip = g.mClipRect;

    // Parts may have negative or zero size and box sizes run from -199 to 199, so empty and
    // inverted rectangles reach each draw call.
    const Jorl::Rect part(in.Small(), in.Small(), in.Small(), in.Small());
    const Jorl::Rect box(in.Small(), in.Small(), in.Medium() % 200, in.Medium() % 200);
    const int x = in.Medium(), y = in.Medium();
    g.DrawImage(&source, x, y);
    g.DrawImagePart(&source, x, y, part);
    g.DrawImageMirror(&source, x, y, part, true);
    g.DrawImagePartStretched(&source, box, part);
    g.DrawImageMirrorStretched(&source, box, part, true);
    g.DrawImagePartAtFloat(&source, float(x), float(y), part);
    g.DrawImageRotated(&source, x, y, 1.0, &part);
    g.DrawImageBoxPart(part, box, &source);
    g.DrawImageCel(&source, x, y, in.Small());

    g.mColorCodes = (in.Byte() & 1) != 0;
    const int width = in.Medium();
    // Small() values can be negative, so justification runs from -2 to 2.
    const int justification = in.Small() % 3;
    const int offset = in.Small();
    const int length = in.Small();
    const int limit = in.Small();
    int lastWidth = in.Small();
    int widest = 0;
    const std::wstring text = ReadText(in);
    g.WriteString(text, x, y, width, justification, true, offset, length, -1);
    g.WriteStringClamped(text, x, y, width, justification, true, offset, length, -1, limit);
    g.WriteWordWrapped(Jorl::Rect(x, y, width, 0), text, -1, justification, &widest, limit, &lastWidth);
    g.GetWordWrappedHeight(width, text, in.Small(), &widest);
    return 0;
}
