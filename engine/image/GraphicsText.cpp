// The drawing context's text operations: plain strings, single lines with
// colour codes and justification, and word-wrapped blocks. Without a
// current font they draw nothing and measure 0.
#include <algorithm>
#include <cstdint>

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"

namespace Jorl {

namespace {

constexpr wchar_t kCodeMark = L'^';
constexpr int kCodeLength = 8; // "^RRGGBB^" and "^oldclr^"

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

// The colour of the code whose first character after the caret is at pos;
// the caller has made sure all seven characters are there. Only red, green
// and blue are meaningful.
Color ReadColorCode(const std::wstring& text, size_t pos, int oldColor)
{
    if (text[pos] == L'o') {
        if (text.compare(pos, 6, L"oldclr") == 0)
            return Color(oldColor);
        return Color(0, 0, 0);
    }
    int rgb = 0;
    for (size_t k = 0; k < 6; ++k)
        rgb = rgb * 16 + HexDigit(text[pos + k]);
    return Color((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

} // namespace

void Graphics::DrawString(const std::wstring& text, int x, int y)
{
    if (mFont)
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::StringWidth(const std::wstring& text)
{
    return mFont ? mFont->StringWidth(text) : 0;
}

int Graphics::WriteString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                          int offset, int length, int oldColor)
{
    if (!mFont)
        return 0;
    if (oldColor == -1)
        oldColor = int(mColor.ToInt());
    if (draw && (justification == 0 || justification == 1)) {
        const int textWidth = WriteString(text, x, y, width, -1, false, offset, length, oldColor);
        x += justification == 0 ? (width - textWidth) / 2 : width - textWidth;
    }

    const int64_t size = int64_t(text.size());
    int64_t end = int64_t(offset) + length;
    if (length < 0 || end > size)
        end = size;
    // A range starting before the text keeps only its part inside it.
    int64_t i = std::max<int64_t>(offset, 0);

    std::wstring segment;
    int running = 0;
    while (i < end) {
        const wchar_t c = text[size_t(i)];
        if (c != kCodeMark || !mColorCodes) {
            segment += c;
            ++i;
            continue;
        }
        if (i + 1 < end && text[size_t(i + 1)] == kCodeMark) {
            segment += kCodeMark;
            i += 2;
            continue;
        }
        // A code cut short by the end of the range ends the line here.
        if (i > end - kCodeLength)
            break;
        const Color code = ReadColorCode(text, size_t(i + 1), oldColor);
        if (draw) {
            if (!segment.empty())
                DrawString(segment, x + running, y);
            mColor = Color(code.mRed, code.mGreen, code.mBlue, mColor.mAlpha);
        }
        running += mFont->StringWidth(segment);
        segment.clear();
        i += kCodeLength;
    }
    if (draw && !segment.empty())
        DrawString(segment, x + running, y);
    return running + mFont->StringWidth(segment);
}

int Graphics::WriteStringClamped(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                                 int offset, int length, int oldColor, int maxChars)
{
    // "To the end" is resolved first so that the limit cuts it as well.
    int64_t count = length < 0 ? int64_t(text.size()) - offset : length;
    if (int64_t(offset) + count > maxChars) {
        count = int64_t(maxChars) - offset;
        if (count <= 0)
            return -1;
    }
    if (count < 0)
        return WriteString(text, x, y, width, justification, draw, offset, 0, oldColor);
    return WriteString(text, x, y, width, justification, draw, offset, int(count), oldColor);
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing, int justification,
                               int* maxWidth, int maxChars, int* lastWidth)
{
    if (!mFont) {
        if (maxWidth)
            *maxWidth = 0;
        return 0;
    }
    const Color savedColor = mColor;
    // Alpha 255 is left out of the packed start colour, so that opaque
    // white does not read as -1 ("the current colour").
    uint32_t packed = mColor.ToInt();
    if (mColor.mAlpha == 255)
        packed &= 0x00FFFFFF;
    const int startColor = int(packed);

    const int length = int(std::min<size_t>(text.size(), size_t(INT32_MAX)));
    const int limit = maxChars < 0 ? length : maxChars;
    int lineY = mFont->GetAscent() - mFont->GetAscentPadding();
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();

    int index = 0, lineStart = 0, running = 0, lastBreak = -1, widest = 0, xOffset = 0;
    wchar_t c = 0, previous = 0;
    if (lastWidth)
        xOffset = running = *lastWidth;

    while (index < length) {
        c = text[size_t(index)];
        const int charStart = index;
        if (c == kCodeMark && mColorCodes && index + 1 < length) {
            // A colour code takes no width; a doubled caret is one caret.
            if (text[size_t(index + 1)] != kCodeMark) {
                index += kCodeLength;
                continue;
            }
            ++index;
        }
        const bool lineFeed = c == L'\n';
        if (c == L' ' || lineFeed)
            lastBreak = index;
        running += mFont->CharWidthKern(c, previous);
        previous = c;
        if (!lineFeed && running <= rect.mWidth) {
            ++index;
            continue;
        }

        int lineWidth = 0;
        if (lastBreak != -1) {
            // Lines ended at a break are drawn only near the clip band.
            const int baseline = ConvertY(rect.mY + lineY);
            if (mClipRect.mY <= baseline && baseline < mClipRect.mY + mClipRect.mHeight + lineSpacing)
                WriteStringClamped(text, rect.mX + xOffset, rect.mY + lineY, rect.mWidth, justification, true,
                                   lineStart, lastBreak - lineStart, startColor, limit);
            if (maxWidth)
                lineWidth = std::max(0, WriteStringClamped(text, 0, 0, rect.mWidth, -1, false, lineStart,
                                                           lastBreak - lineStart, startColor, limit));
            index = lastBreak + 1;
            if (text[size_t(lastBreak)] != L'\n')
                while (index < length && text[size_t(index)] == L' ')
                    ++index;
        } else {
            // No break: cut before the character that did not fit, but take
            // at least one character per line (both carets of a "^^").
            const int cut = charStart > lineStart ? charStart : index + 1;
            lineWidth = WriteStringClamped(text, rect.mX + xOffset, rect.mY + lineY, rect.mWidth, justification,
                                           true, lineStart, cut - lineStart, startColor, limit);
            if (lineWidth < 0)
                break; // the limit is reached
            if (lastWidth)
                *lastWidth = lineWidth;
            index = cut;
        }
        widest = std::max(widest, lineWidth);
        lineStart = index;
        lastBreak = -1;
        running = 0;
        previous = 0;
        xOffset = 0;
        lineY += lineSpacing;
    }

    if (lineStart < length) {
        const int lineWidth = WriteStringClamped(text, rect.mX + xOffset, rect.mY + lineY, rect.mWidth,
                                                 justification, true, lineStart, length - lineStart, startColor,
                                                 limit);
        if (lineWidth >= 0) {
            widest = std::max(widest, lineWidth);
            if (lastWidth)
                *lastWidth = lineWidth;
            lineY += lineSpacing;
        }
    } else if (c == L'\n') {
        lineY += lineSpacing;
        if (lastWidth)
            *lastWidth = 0;
    }

    mColor = savedColor;
    if (maxWidth)
        *maxWidth = widest;
    return mFont->GetDescent() + lineY - lineSpacing;
}

int Graphics::DrawStringWordWrapped(const std::wstring& text, int x, int y, int width, int lineSpacing,
                                    int justification, int* maxWidth)
{
    const int above = mFont ? mFont->GetAscent() - mFont->GetAscentPadding() : 0;
    return WriteWordWrapped(Rect(x, y - above, width, 0), text, lineSpacing, justification, maxWidth, -1, nullptr);
}

int Graphics::GetWordWrappedHeight(int width, const std::wstring& text, int lineSpacing, int* maxWidth)
{
    Graphics scratch(nullptr);
    scratch.mFont = mFont;
    scratch.mColorCodes = mColorCodes; // measure the codes as they would be drawn
    return scratch.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

} // namespace Jorl
