#include "tools/mkdata/PictureSpec.h"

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
constexpr int kSamples = 4; // per axis, for the edges' coverage
constexpr int kFrameWidth = 6;

const char* const kShapes[] = {"rect", "frame", "ellipse", "arch", "triangle", "vgrad", "hgrad", "glow"};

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

uint32_t Channel(uint32_t color, int shift) { return (color >> shift) & 255; }

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = Channel(a, shift) + (double(Channel(b, shift)) - double(Channel(a, shift))) * t;
        out |= uint32_t(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
    }
    return out;
}

// How much of a shape covers the point (cel-relative, in units of the
// cel's size: 0..1 across), from 0 to 1.
double Inside(const std::string& shape, double u, double v, int width, int height)
{
    if (shape == "ellipse") {
        const double dx = u * 2 - 1, dy = v * 2 - 1;
        return dx * dx + dy * dy <= 1 ? 1 : 0;
    }
    if (shape == "arch") {
        // A half disc as wide as the picture on top of a rectangle.
        const double radius = 0.5 * width;
        const double y = v * height, x = u * width;
        if (y >= radius)
            return 1;
        const double dx = x - radius, dy = y - radius;
        return dx * dx + dy * dy <= radius * radius ? 1 : 0;
    }
    if (shape == "triangle")
        return std::fabs(u - 0.5) * 2 <= v ? 1 : 0;
    if (shape == "frame") {
        const double x = u * width, y = v * height;
        return x < kFrameWidth || y < kFrameWidth || x >= width - kFrameWidth || y >= height - kFrameWidth ? 1 : 0;
    }
    if (shape == "glow") {
        const double dx = u * 2 - 1, dy = v * 2 - 1;
        const double d = std::sqrt(dx * dx + dy * dy);
        return d >= 1 ? 0 : (1 - d) * (1 - d);
    }
    return 1; // rect and the gradients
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
    for (size_t i = 3; i < words.size(); ++i) {
        if (words[i].rfind("cels:", 0) == 0) {
            s.mCels = std::atoi(words[i].c_str() + 5);
            if (s.mCels < 1 || s.mCels > kMaxCels || words[i].size() > 7) {
                *error = "\"" + text + "\": bad cel count";
                return false;
            }
            continue;
        }
        // Labels wait for the generated fonts.
        *error = "\"" + text + "\": unexpected \"" + words[i] + "\"";
        return false;
    }
    if (int64_t(s.mWidth) * s.mCels > kMaxSide) {
        *error = "\"" + text + "\": the strip is too wide";
        return false;
    }
    *spec = s;
    return true;
}

std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec)
{
    auto image = std::make_unique<ImageLib::Image>();
    const int width = spec.mWidth * spec.mCels;
    if (!image->Allocate(width, spec.mHeight))
        return nullptr;
    uint32_t* bits = image->GetBits();
    for (int cel = 0; cel < spec.mCels; ++cel) {
        const double along = spec.mCels > 1 ? double(cel) / (spec.mCels - 1) : 0.0;
        const uint32_t celColor = Mix(spec.mColor, spec.mColor2, along);
        // Every other cel shrinks a little about its middle.
        const double shrink = cel % 2 ? 0.85 : 1.0;
        for (int y = 0; y < spec.mHeight; ++y)
            for (int x = 0; x < spec.mWidth; ++x) {
                uint32_t color = celColor;
                if (spec.mShape == "vgrad")
                    color = Mix(spec.mColor, spec.mColor2, spec.mHeight > 1 ? double(y) / (spec.mHeight - 1) : 0);
                else if (spec.mShape == "hgrad")
                    color = Mix(spec.mColor, spec.mColor2, spec.mWidth > 1 ? double(x) / (spec.mWidth - 1) : 0);
                double coverage = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        double u = (x + (sx + 0.5) / kSamples) / spec.mWidth;
                        double v = (y + (sy + 0.5) / kSamples) / spec.mHeight;
                        u = (u - 0.5) / shrink + 0.5;
                        v = (v - 0.5) / shrink + 0.5;
                        if (u >= 0 && u < 1 && v >= 0 && v < 1)
                            coverage += Inside(spec.mShape, u, v, spec.mWidth, spec.mHeight);
                    }
                coverage /= kSamples * kSamples;
                const uint32_t alpha = uint32_t(std::lround(Channel(color, 24) * coverage));
                bits[size_t(y) * size_t(width) + size_t(cel * spec.mWidth + x)] =
                    alpha == 0 ? 0u : (alpha << 24) | (color & 0xFFFFFFu);
            }
    }
    return image;
}

} // namespace MkData
