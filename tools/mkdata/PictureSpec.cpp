#include "tools/mkdata/PictureSpec.h"

#include "engine/util/StringUtil.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/LabelFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace MkData {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kMaxCels = 64;
constexpr double kFrameWidth = 6;

const char* const kShapes[] = {"rect",  "frame", "ellipse", "arch",  "triangle", "vgrad", "hgrad",
                               "glow",  "hole",  "arrow",   "spread", "tray",    "ledge", "wall", "bracket"};
// The frame pieces' bands: the top 15 of 40 rows, the left 30 of 40 columns.
constexpr double kLedge = 15.0 / 40.0;
constexpr double kWall = 30.0 / 40.0;

bool ParseColor(const std::string& text, uint32_t* color)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    const uint32_t value = uint32_t(std::strtoul(text.c_str() + 1, nullptr, 16));
    *color = text.size() == 7 ? 0xFF000000u | value : (value >> 8) | (value << 24);
    return true;
}

bool ParseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    if (x > 5 || text.size() - x - 1 > 5)
        return false;
    *width = std::atoi(text.substr(0, x).c_str());
    *height = std::atoi(text.substr(x + 1).c_str());
    return *width >= 1 && *height >= 1 && *width <= kMaxSide && *height <= kMaxSide;
}

} // namespace

bool ParsePictureSpec(const std::string& text, PictureSpec* spec, std::string* error)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.size() < 3) {
        *error = "\"" + text + "\": want \"shape WxH colour\"";
        return false;
    }
    PictureSpec s;
    s.mShape = words[0];
    if (std::find(std::begin(kShapes), std::end(kShapes), s.mShape) == std::end(kShapes)) {
        *error = "\"" + text + "\": unknown shape \"" + s.mShape + "\"";
        return false;
    }
    if (!ParseSize(words[1], &s.mWidth, &s.mHeight)) {
        *error = "\"" + text + "\": bad size \"" + words[1] + "\"";
        return false;
    }
    const std::string& colors = words[2];
    const size_t comma = colors.find(',');
    if (!ParseColor(colors.substr(0, comma), &s.mColor) ||
        (comma != std::string::npos && !ParseColor(colors.substr(comma + 1), &s.mColor2))) {
        *error = "\"" + text + "\": bad colour \"" + colors + "\"";
        return false;
    }
    if (comma == std::string::npos)
        s.mColor2 = s.mColor;
    size_t next = 3;
    if (next < words.size() && words[next].rfind("cels:", 0) == 0) {
        // "cels:N" for a strip, "cels:CxR" for a grid.
        const std::string cels = words[next].substr(5);
        bool good = cels.size() <= 5;
        if (cels.find('x') != std::string::npos)
            good = good && ParseSize(cels, &s.mCels, &s.mRows);
        else
            good = good && !cels.empty() && cels.find_first_not_of("0123456789") == std::string::npos &&
                   (s.mCels = std::atoi(cels.c_str())) >= 1;
        if (!good || s.mCels > kMaxCels || s.mRows > kMaxCels || s.mCels * s.mRows > kMaxCels) {
            *error = "\"" + text + "\": bad cel count";
            return false;
        }
        ++next;
    }
    if (next < words.size() && words[next] == "shadow") {
        s.mShadow = true;
        ++next;
    }
    if (next < words.size() && words[next].rfind("series:", 0) == 0) {
        int index = -1;
        int count = 0;
        char end = 0;
        if (std::sscanf(words[next].c_str() + 7, "%d/%d%c", &index, &count, &end) != 2 || count < 1 ||
            count > 999 || index < 0 || index >= count) {
            *error = "\"" + text + "\": bad series";
            return false;
        }
        // Member `index` of `count`, coloured as that cel of a strip.
        const uint32_t color = Mix(s.mColor, s.mColor2, count > 1 ? double(index) / (count - 1) : 0.0);
        s.mColor = s.mColor2 = color;
        ++next;
    }
    for (; next < words.size(); ++next)
        s.mLabel += (s.mLabel.empty() ? "" : " ") + words[next];
    if (int64_t(s.mWidth) * s.mCels > kMaxSide || int64_t(s.mHeight) * s.mRows > kMaxSide) {
        *error = "\"" + text + "\": the strip is too wide";
        return false;
    }
    *spec = s;
    return true;
}

namespace {

// The cel's shape at (x, y), w by h, in the colour; false for a shape that
// paints itself (the gradients fill a box).
void DrawShape(Canvas& canvas, const std::string& shape, const PictureSpec& spec, double x, double y, double w,
               double h, uint32_t color)
{
    const Shape box = Box(x, y, w, h);
    Shape area = box;
    Paint paint = Solid(color);
    if (shape == "frame") {
        const Shape inner = Box(x + kFrameWidth, y + kFrameWidth, w - 2 * kFrameWidth, h - 2 * kFrameWidth);
        area = [=](double px, double py) { return box(px, py) && !inner(px, py); };
    } else if (shape == "ellipse") {
        area = Ellipse(x + w / 2, y + h / 2, w / 2, h / 2);
    } else if (shape == "arch") {
        // A half disc as wide as the picture on top of a rectangle.
        const double r = w / 2;
        const Shape top = Circle(x + r, y + r, r);
        area = [=](double px, double py) { return box(px, py) && (py >= y + r || top(px, py)); };
    } else if (shape == "triangle") {
        area = [=](double px, double py) { return box(px, py) && std::fabs(px - x - w / 2) * 2 / w <= (py - y) / h; };
    } else if (shape == "vgrad") {
        paint = LinearGradient(0, y + 0.5, spec.mColor, 0, y + h - 0.5, spec.mColor2);
    } else if (shape == "hgrad") {
        paint = LinearGradient(x + 0.5, 0, spec.mColor, x + w - 0.5, 0, spec.mColor2);
    } else if (shape == "glow") {
        // Fading out from the middle to the rim.
        const double cx = x + w / 2, cy = y + h / 2;
        area = Ellipse(cx, cy, w / 2, h / 2);
        paint = [=](double px, double py) {
            const double d = std::hypot((px - cx) / (w / 2), (py - cy) / (h / 2));
            return Mix(color, color & 0xFFFFFFu, std::min(d, 1.0));
        };
    } else if (shape == "hole") {
        // Clear in the middle, the colour from the rim outwards.
        const double cx = x + w / 2, cy = y + h / 2;
        paint = [=](double px, double py) {
            const double d = std::hypot((px - cx) / (w / 2), (py - cy) / (h / 2));
            return Mix(color & 0xFFFFFFu, color, std::clamp((d - 0.7) / 0.3, 0.0, 1.0));
        };
    } else if (shape == "arrow") {
        area = [=](double px, double py) { return box(px, py) && std::fabs(py - y - h / 2) * 2 / h <= 1 - (px - x) / w; };
    } else if (shape == "tray") {
        // A gradient body under a clear top quarter, where a panel's tabs sit.
        const double top = y + h / 4;
        area = Box(x, top, w, h - h / 4);
        paint = LinearGradient(0, top + 0.5, spec.mColor, 0, y + h - 0.5, spec.mColor2);
    } else if (shape == "spread") {
        // The two sheets of an open book, a narrow gutter between them.
        const Shape left = Box(x + w * 0.11, y + h * 0.05, w * 0.389, h * 0.9);
        const Shape right = Box(x + w * 0.502, y + h * 0.05, w * 0.378, h * 0.9);
        area = [=](double px, double py) { return left(px, py) || right(px, py); };
    } else if (shape == "ledge") {
        // Lit along its outer (top) edge, darker toward the box.
        const double band = h * kLedge;
        area = Box(x, y, w, band);
        paint = LinearGradient(0, y + 0.5, spec.mColor, 0, y + band - 0.5, spec.mColor2);
    } else if (shape == "wall") {
        const double band = w * kWall;
        area = Box(x, y, band, h);
        paint = LinearGradient(x + 0.5, 0, spec.mColor, x + band - 0.5, 0, spec.mColor2);
    } else if (shape == "bracket") {
        // The ledge and the wall meeting, the outer corner rounded, shaded
        // from the outer rim inwards.
        const double top = h * kLedge, side = w * kWall, r = std::min(top, side);
        const Shape knob = Circle(x + r, y + r, r);
        area = [=](double px, double py) {
            const bool band = (py < y + top || px < x + side) && box(px, py);
            const bool rounded = px < x + r && py < y + r && !knob(px, py);
            return band && !rounded;
        };
        paint = [=](double px, double py) {
            const double inward = std::min((py - y) / top, (px - x) / side);
            return Mix(spec.mColor, spec.mColor2, std::clamp(inward, 0.0, 1.0));
        };
    }
    if (shape == "rect" || shape == "vgrad" || shape == "hgrad" || shape == "hole")
        canvas.FillBox(x, y, w, h, paint);
    else
        canvas.Fill(area, paint);
}

// The cel's shape, drawn apart, laid down as a soft shadow: its coverage
// spread over a small box and tinted by the colour (alpha included).
void DrawShadow(Canvas& canvas, const std::string& shape, const PictureSpec& spec, int left, int top, double x,
                double y, double w, double h, uint32_t color)
{
    const int spread = std::max(1, int(std::min(spec.mWidth, spec.mHeight) / 16));
    Canvas alone(spec.mWidth, spec.mHeight);
    // Drawn inside by the spread, so the softened rim stays in the cel.
    DrawShape(alone, shape, spec, x - left + spread, y - top + spread, std::max(1.0, w - 2 * spread),
              std::max(1.0, h - 2 * spread), 0xFF000000u);
    const int cw = spec.mWidth, ch = spec.mHeight;
    for (int py = 0; py < ch; ++py)
        for (int px = 0; px < cw; ++px) {
            double sum = 0;
            int n = 0;
            for (int dy = -spread; dy <= spread; ++dy)
                for (int dx = -spread; dx <= spread; ++dx) {
                    const int sx = px + dx, sy = py + dy;
                    if (sx >= 0 && sy >= 0 && sx < cw && sy < ch)
                        sum += double(alone.At(sx, sy) >> 24) / 255.0;
                    ++n;
                }
            canvas.Blend(left + px, top + py, color, sum / n);
        }
}

} // namespace

std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec, const LabelFont* font)
{
    Canvas canvas(spec.mWidth * spec.mCels, spec.mHeight * spec.mRows);
    const int count = spec.mCels * spec.mRows;
    for (int cel = 0; cel < count; ++cel) {
        const int column = cel % spec.mCels, row = cel / spec.mCels;
        const double along = count > 1 ? double(cel) / (count - 1) : 0.0;
        const uint32_t color = Mix(spec.mColor, spec.mColor2, along);
        // Every other cel shrinks a little about its middle.
        const double shrink = cel % 2 ? 0.85 : 1.0;
        const double w = spec.mWidth * shrink, h = spec.mHeight * shrink;
        const int left = column * spec.mWidth, top = row * spec.mHeight;
        const double x = left + (spec.mWidth - w) / 2, y = top + (spec.mHeight - h) / 2;
        if (spec.mShadow)
            DrawShadow(canvas, spec.mShape, spec, left, top, x, y, w, h, spec.mColor);
        else
            DrawShape(canvas, spec.mShape, spec, x, y, w, h, color);
        if (font && !spec.mLabel.empty()) {
            // Light letters on dark colours, dark ones on light.
            const uint32_t c = color;
            const int luma = int(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
            const bool dark = luma < 140;
            font->Write(canvas, Jorl::Utf8ToWString(spec.mLabel), left + spec.mWidth / 2, top + spec.mHeight / 2,
                        dark ? 0xFFF4ECD8u : 0xFF241C14u, dark ? 0xC0000000u : 0x60FFFFFFu);
        }
    }
    return canvas.ToImage();
}

} // namespace MkData
