#include "tools/mkdata/PictureSpec.h"

#include "engine/util/StringUtil.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/LabelFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace MkData {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kMaxCels = 64;
constexpr double kFrameWidth = 6;

const char* const kShapes[] = {"rect",  "frame", "ellipse", "arch",  "triangle", "vgrad",
                               "hgrad", "glow",  "hole",    "arrow", "spread",   "tray"};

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
        s.mCels = std::atoi(words[next].c_str() + 5);
        if (s.mCels < 1 || s.mCels > kMaxCels || words[next].size() > 7) {
            *error = "\"" + text + "\": bad cel count";
            return false;
        }
        ++next;
    }
    for (; next < words.size(); ++next)
        s.mLabel += (s.mLabel.empty() ? "" : " ") + words[next];
    if (int64_t(s.mWidth) * s.mCels > kMaxSide) {
        *error = "\"" + text + "\": the strip is too wide";
        return false;
    }
    *spec = s;
    return true;
}

std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec, const LabelFont* font)
{
    Canvas canvas(spec.mWidth * spec.mCels, spec.mHeight);
    const std::string& shape = spec.mShape;
    for (int cel = 0; cel < spec.mCels; ++cel) {
        const double along = spec.mCels > 1 ? double(cel) / (spec.mCels - 1) : 0.0;
        const uint32_t color = Mix(spec.mColor, spec.mColor2, along);
        // Every other cel shrinks a little about its middle.
        const double shrink = cel % 2 ? 0.85 : 1.0;
        const double w = spec.mWidth * shrink, h = spec.mHeight * shrink;
        const double x = cel * spec.mWidth + (spec.mWidth - w) / 2, y = (spec.mHeight - h) / 2;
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
            area = [=](double px, double py) {
                return box(px, py) && std::fabs(py - y - h / 2) * 2 / h <= 1 - (px - x) / w;
            };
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
        }
        if (shape == "rect" || shape == "vgrad" || shape == "hgrad" || shape == "hole")
            canvas.FillBox(x, y, w, h, paint);
        else
            canvas.Fill(area, paint);
        if (font && !spec.mLabel.empty()) {
            // Light letters on dark colours, dark ones on light.
            const uint32_t c = color;
            const int luma = int(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
            const bool dark = luma < 140;
            font->Write(canvas, Jorl::Utf8ToWString(spec.mLabel), int(cel * spec.mWidth + spec.mWidth / 2),
                        spec.mHeight / 2, dark ? 0xFFF4ECD8u : 0xFF241C14u, dark ? 0xC0000000u : 0x60FFFFFFu);
        }
    }
    return canvas.ToImage();
}

} // namespace MkData
