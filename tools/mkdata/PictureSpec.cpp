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
constexpr double kOutlineWidth = 2;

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
    // The options, in any order; the first other word starts the label.
    for (; next < words.size(); ++next) {
        const std::string& word = words[next];
        if (word.rfind("outline:", 0) == 0) {
            if (!ParseColor(word.substr(8), &s.mOutline)) {
                *error = "\"" + text + "\": bad outline colour";
                return false;
            }
        } else if (word.rfind("layer:", 0) == 0) {
            // layer:SHAPE/WxH/COLOUR/X/Y/DEGREES[/OUTLINE]
            std::vector<std::string> parts;
            std::istringstream fields(word.substr(6));
            for (std::string part; std::getline(fields, part, '/');)
                parts.push_back(part);
            PictureLayer layer;
            std::string inner;
            char* end = nullptr;
            bool good = (parts.size() == 6 || parts.size() == 7) && parts[0] != "layer" &&
                        ParsePictureSpec(parts[0] + " " + parts[1] + " " + parts[2], &layer.mSpec, &inner);
            double numbers[3] = {};
            for (int i = 0; good && i < 3; ++i) {
                numbers[i] = std::strtod(parts[size_t(3 + i)].c_str(), &end);
                good = !parts[size_t(3 + i)].empty() && *end == '\0' && std::fabs(numbers[i]) <= kMaxSide;
            }
            if (good && parts.size() == 7)
                good = ParseColor(parts[6], &layer.mSpec.mOutline);
            if (!good) {
                *error = "\"" + text + "\": bad layer \"" + word + "\"";
                return false;
            }
            layer.mX = numbers[0];
            layer.mY = numbers[1];
            layer.mTurn = numbers[2];
            s.mLayers.push_back(layer);
        } else if (word.rfind("labely:", 0) == 0) {
            char* end = nullptr;
            const long row = std::strtol(word.c_str() + 7, &end, 10);
            if (word.size() == 7 || *end != '\0' || row < 0 || row >= s.mHeight) {
                *error = "\"" + text + "\": bad label row";
                return false;
            }
            s.mLabelY = int(row);
        } else if (word.rfind("mark:", 0) == 0) {
            int x = 0, y = 0, used = 0;
            if (std::sscanf(word.c_str() + 5, "%d/%d/%n", &x, &y, &used) != 2 || used == 0 ||
                word.size() <= size_t(5 + used) || x < 0 || y < 0 || x >= s.mWidth || y >= s.mHeight) {
                *error = "\"" + text + "\": bad mark";
                return false;
            }
            s.mMarks.push_back({x, y, word.substr(size_t(5 + used))});
        } else if (word == "shadow") {
            s.mShadow = true;
        } else if (word.rfind("series:", 0) == 0) {
            int index = -1;
            int count = 0;
            char end = 0;
            if (std::sscanf(word.c_str() + 7, "%d/%d%c", &index, &count, &end) != 2 || count < 1 || count > 999 ||
                index < 0 || index >= count) {
                *error = "\"" + text + "\": bad series";
                return false;
            }
            // Member `index` of `count`, coloured as that cel of a strip.
            const uint32_t color = Mix(s.mColor, s.mColor2, count > 1 ? double(index) / (count - 1) : 0.0);
            s.mColor = s.mColor2 = color;
        } else {
            break;
        }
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

// One cel of a shape at (x, y), w by h, in its colour: where it lies and how
// it is painted. Boxed shapes fill their whole box.
struct CelShape {
    Shape area;
    Paint paint;
    bool boxed = false;
};

CelShape ShapeOf(const PictureSpec& spec, double x, double y, double w, double h, uint32_t color)
{
    const std::string& shape = spec.mShape;
    const Shape box = Box(x, y, w, h);
    CelShape c{box, Solid(color), shape == "rect" || shape == "vgrad" || shape == "hgrad" || shape == "hole"};
    if (shape == "frame") {
        const Shape inner = Box(x + kFrameWidth, y + kFrameWidth, w - 2 * kFrameWidth, h - 2 * kFrameWidth);
        c.area = [=](double px, double py) { return box(px, py) && !inner(px, py); };
    } else if (shape == "ellipse") {
        c.area = Ellipse(x + w / 2, y + h / 2, w / 2, h / 2);
    } else if (shape == "arch") {
        // A half disc as wide as the picture on top of a rectangle.
        const double r = w / 2;
        const Shape top = Circle(x + r, y + r, r);
        c.area = [=](double px, double py) { return box(px, py) && (py >= y + r || top(px, py)); };
    } else if (shape == "triangle") {
        c.area = [=](double px, double py) { return box(px, py) && std::fabs(px - x - w / 2) * 2 / w <= (py - y) / h; };
    } else if (shape == "vgrad") {
        c.paint = LinearGradient(0, y + 0.5, spec.mColor, 0, y + h - 0.5, spec.mColor2);
    } else if (shape == "hgrad") {
        c.paint = LinearGradient(x + 0.5, 0, spec.mColor, x + w - 0.5, 0, spec.mColor2);
    } else if (shape == "glow") {
        // Fading out from the middle to the rim.
        const double cx = x + w / 2, cy = y + h / 2;
        c.area = Ellipse(cx, cy, w / 2, h / 2);
        c.paint = [=](double px, double py) {
            const double d = std::hypot((px - cx) / (w / 2), (py - cy) / (h / 2));
            return Mix(color, color & 0xFFFFFFu, std::min(d, 1.0));
        };
    } else if (shape == "hole") {
        // Clear in the middle, the colour from the rim outwards.
        const double cx = x + w / 2, cy = y + h / 2;
        c.paint = [=](double px, double py) {
            const double d = std::hypot((px - cx) / (w / 2), (py - cy) / (h / 2));
            return Mix(color & 0xFFFFFFu, color, std::clamp((d - 0.7) / 0.3, 0.0, 1.0));
        };
    } else if (shape == "arrow") {
        c.area = [=](double px, double py) {
            return box(px, py) && std::fabs(py - y - h / 2) * 2 / h <= 1 - (px - x) / w;
        };
    } else if (shape == "tray") {
        // A gradient body under a clear top quarter, where a panel's tabs sit.
        const double top = y + h / 4;
        c.area = Box(x, top, w, h - h / 4);
        c.paint = LinearGradient(0, top + 0.5, spec.mColor, 0, y + h - 0.5, spec.mColor2);
    } else if (shape == "spread") {
        // The two sheets of an open book, a narrow gutter between them.
        const Shape left = Box(x + w * 0.11, y + h * 0.05, w * 0.389, h * 0.9);
        const Shape right = Box(x + w * 0.502, y + h * 0.05, w * 0.378, h * 0.9);
        c.area = [=](double px, double py) { return left(px, py) || right(px, py); };
    } else if (shape == "ledge") {
        // Lit along its outer (top) edge, darker toward the box.
        const double band = h * kLedge;
        c.area = Box(x, y, w, band);
        c.paint = LinearGradient(0, y + 0.5, spec.mColor, 0, y + band - 0.5, spec.mColor2);
    } else if (shape == "wall") {
        const double band = w * kWall;
        c.area = Box(x, y, band, h);
        c.paint = LinearGradient(x + 0.5, 0, spec.mColor, x + band - 0.5, 0, spec.mColor2);
    } else if (shape == "bracket") {
        // The ledge and the wall meeting, the outer corner rounded, shaded
        // from the outer rim inwards.
        const double top = h * kLedge, side = w * kWall, r = std::min(top, side);
        const Shape knob = Circle(x + r, y + r, r);
        c.area = [=](double px, double py) {
            const bool band = (py < y + top || px < x + side) && box(px, py);
            const bool rounded = px < x + r && py < y + r && !knob(px, py);
            return band && !rounded;
        };
        c.paint = [=](double px, double py) {
            const double inward = std::min((py - y) / top, (px - x) / side);
            return Mix(spec.mColor, spec.mColor2, std::clamp(inward, 0.0, 1.0));
        };
    }
    return c;
}

// Lays the cel on the canvas, rimmed when the picture has an outline.
void PaintCel(Canvas& canvas, const CelShape& cel, uint32_t outline, double x, double y, double w, double h,
              bool placed)
{
    const Shape outer = cel.area;
    if (outline) {
        // The whole shape in the outline's colour, then the shape worn away
        // by the outline's width in its own paint.
        canvas.Fill(outer, Solid(outline));
        const Shape inner = [=](double px, double py) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!outer(px + dx * kOutlineWidth, py + dy * kOutlineWidth))
                        return false;
            return true;
        };
        canvas.Fill(inner, cel.paint);
    } else if (cel.boxed && !placed) {
        canvas.FillBox(x, y, w, h, cel.paint);
    } else {
        canvas.Fill(outer, cel.paint);
    }
}

// The cel's shape, drawn apart, laid down as a soft shadow: its coverage
// spread over a small box and tinted by the colour (alpha included).
void PaintShadow(Canvas& canvas, const PictureSpec& spec, int left, int top, double x, double y, double w, double h)
{
    const int spread = std::max(1, std::min(spec.mWidth, spec.mHeight) / 16);
    Canvas alone(spec.mWidth, spec.mHeight);
    // Drawn inside by the spread, so the softened rim stays in the cel.
    const double ax = x - left + spread, ay = y - top + spread;
    const double aw = std::max(1.0, w - 2 * spread), ah = std::max(1.0, h - 2 * spread);
    PaintCel(alone, ShapeOf(spec, ax, ay, aw, ah, 0xFF000000u), 0, ax, ay, aw, ah, false);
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
            canvas.Blend(left + px, top + py, spec.mColor, sum / n);
        }
}

} // namespace

std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec, const LabelFont* font)
{
    Canvas canvas(spec.mWidth * spec.mCels, spec.mHeight * spec.mRows);
    const int count = spec.mCels * spec.mRows;
    for (int cel = 0; cel < count; ++cel) {
        const int left = cel % spec.mCels * spec.mWidth, top = cel / spec.mCels * spec.mHeight;
        const double along = count > 1 ? double(cel) / (count - 1) : 0.0;
        const uint32_t color = Mix(spec.mColor, spec.mColor2, along);
        // Every other cel shrinks a little about its middle.
        const double shrink = cel % 2 ? 0.85 : 1.0;
        const double w = spec.mWidth * shrink, h = spec.mHeight * shrink;
        const double x = left + (spec.mWidth - w) / 2, y = top + (spec.mHeight - h) / 2;
        if (spec.mShadow)
            PaintShadow(canvas, spec, left, top, x, y, w, h);
        else
            PaintCel(canvas, ShapeOf(spec, x, y, w, h, color), spec.mOutline, x, y, w, h, false);
        // Pieces laid on top, each centred on its point and turned about it.
        for (const PictureLayer& layer : spec.mLayers) {
            const PictureSpec& l = layer.mSpec;
            CelShape piece = ShapeOf(l, 0, 0, l.mWidth, l.mHeight, l.mColor);
            const double turn = layer.mTurn * 3.14159265358979323846 / 180.0;
            const double cs = std::cos(turn), sn = std::sin(turn);
            const double cx = left + layer.mX, cy = top + layer.mY, hw = l.mWidth / 2.0, hh = l.mHeight / 2.0;
            // From the picture back into the piece's own frame.
            auto back = [=](double px, double py) {
                const double dx = px - cx, dy = py - cy;
                return std::pair<double, double>{dx * cs + dy * sn + hw, -dx * sn + dy * cs + hh};
            };
            const Shape area = piece.area;
            const Paint paint = piece.paint;
            piece.area = [=](double px, double py) {
                const auto [lx, ly] = back(px, py);
                return area(lx, ly);
            };
            piece.paint = [=](double px, double py) {
                const auto [lx, ly] = back(px, py);
                return paint(lx, ly);
            };
            PaintCel(canvas, piece, l.mOutline, 0, 0, 0, 0, true);
        }
        // Light letters on dark colours, dark ones on light.
        const uint32_t c = color;
        const int luma = int(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
        const bool dark = luma < 140;
        const uint32_t ink = dark ? 0xFFF4ECD8u : 0xFF241C14u, shade = dark ? 0xC0000000u : 0x60FFFFFFu;
        if (font && !spec.mLabel.empty())
            font->Write(canvas, Jorl::Utf8ToWString(spec.mLabel), left + spec.mWidth / 2,
                        top + (spec.mLabelY >= 0 ? spec.mLabelY : spec.mHeight / 2), ink, shade);
        for (const PictureSpec::Mark& mark : spec.mMarks)
            if (font)
                font->Write(canvas, Jorl::Utf8ToWString(mark.text), left + mark.x, top + mark.y, ink, shade);
    }
    return canvas.ToImage();
}

} // namespace MkData
