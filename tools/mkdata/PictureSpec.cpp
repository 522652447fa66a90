#include "tools/mkdata/PictureSpec.h"

#include "engine/util/StringUtil.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/LabelFont.h"
#include "tools/mkdata/Noise.h"
#include "tools/mkdata/Things.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace MkData {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kMaxCels = 64;
constexpr double kFrameWidth = 6;
constexpr double kOutlineWidth = 2;

const char* const kShapes[] = {"rect",   "frame",   "ellipse", "arch",  "triangle", "vgrad",   "hgrad",
                               "glow",   "hole",    "arrow",   "spread", "tray",    "button",  "pointer",
                               "hand",   "loupe",   "gear",    "go_up", "go_down",  "go_left", "go_right",
                               "ledge",  "wall",    "bracket"};
// The frame pieces' bands, on the side where they meet the box: the lower
// 13 of every 15 rows, the right 13 of every 30 columns (the share of the
// picture clear before the band).
constexpr double kLedgeClear = 2.0 / 15.0;
constexpr double kWallClear = 17.0 / 30.0;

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
    const bool thing = IsThing(s.mShape);
    if (!thing && std::find(std::begin(kShapes), std::end(kShapes), s.mShape) == std::end(kShapes)) {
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
    s.mSecondGiven = comma != std::string::npos;
    size_t next = 3;
    // The options, in any order; the first other word starts the label.
    bool celsSeen = false;
    for (; next < words.size(); ++next) {
        const std::string& word = words[next];
        if (!celsSeen && word.rfind("cels:", 0) == 0) {
            // "cels:N" for a strip, "cels:CxR" for a grid.
            const std::string cels = word.substr(5);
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
            celsSeen = true;
        } else if (word.rfind("outline:", 0) == 0) {
            if (!ParseColor(word.substr(8), &s.mOutline)) {
                *error = "\"" + text + "\": bad outline colour";
                return false;
            }
        } else if (word.rfind("layer:", 0) == 0) {
            // layer:SHAPE/WxH/COLOUR/X/Y/DEGREES[/OUTLINE][/look:LOOK]
            std::vector<std::string> parts;
            std::istringstream fields(word.substr(6));
            for (std::string part; std::getline(fields, part, '/');)
                parts.push_back(part);
            PictureLayer layer;
            std::string inner;
            char* end = nullptr;
            if (parts.size() > 6 && parts.back().rfind("look:", 0) == 0) {
                // A piece of its own material; the rest stay plain.
                if (!ParseLook(parts.back().substr(5), &layer.mSpec.mLook) || layer.mSpec.mLook == Look::Auto) {
                    *error = "\"" + text + "\": bad layer \"" + word + "\"";
                    return false;
                }
                parts.pop_back();
            }
            const Look look = layer.mSpec.mLook;
            bool good = (parts.size() == 6 || parts.size() == 7) && parts[0] != "layer" &&
                        ParsePictureSpec(parts[0] + " " + parts[1] + " " + parts[2], &layer.mSpec, &inner);
            layer.mSpec.mLook = look;
            // A layer is one of the plain shapes; a thing is a picture of its own.
            good = good && !IsThing(layer.mSpec.mShape);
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
        } else if (word.rfind("look:", 0) == 0) {
            if (!ParseLook(word.substr(5), &s.mLook)) {
                *error = "\"" + text + "\": unknown look \"" + word.substr(5) + "\"";
                return false;
            }
        } else if (word.rfind("mark:", 0) == 0) {
            int x = 0, y = 0, used = 0;
            if (std::sscanf(word.c_str() + 5, "%d/%d/%n", &x, &y, &used) != 2 || used == 0 ||
                word.size() <= size_t(5 + used) || x < 0 || y < 0 || x >= s.mWidth || y >= s.mHeight) {
                *error = "\"" + text + "\": bad mark";
                return false;
            }
            s.mMarks.push_back({x, y, word.substr(size_t(5 + used))});
        } else if (!thing &&
                   (word.rfind("n:", 0) == 0 || word.rfind("turn:", 0) == 0 || word.rfind("inset:", 0) == 0)) {
            *error = "\"" + text + "\": only a thing takes \"" + word + "\"";
            return false;
        } else if (word.rfind("n:", 0) == 0) {
            char* end = nullptr;
            const long count = std::strtol(word.c_str() + 2, &end, 10);
            if (word.size() == 2 || *end != '\0' || count < 0 || count > 99) {
                *error = "\"" + text + "\": bad number \"" + word + "\"";
                return false;
            }
            s.mCount = int(count);
        } else if (word.rfind("inset:", 0) == 0) {
            char* end = nullptr;
            const long inset = std::strtol(word.c_str() + 6, &end, 10);
            if (word.size() == 6 || *end != '\0' || inset < 0 || inset > kMaxSide) {
                *error = "\"" + text + "\": bad inset \"" + word + "\"";
                return false;
            }
            s.mInset = int(inset);
        } else if (word.rfind("turn:", 0) == 0) {
            char* end = nullptr;
            const double turn = std::strtod(word.c_str() + 5, &end);
            if (word.size() == 5 || *end != '\0' || !(std::fabs(turn) <= 360)) {
                *error = "\"" + text + "\": bad turn \"" + word + "\"";
                return false;
            }
            s.mTurn = turn;
        } else if (word == "shadow") {
            s.mShadow = true;
        } else if (word.rfind("steps:", 0) == 0) {
            int clearTo = -1, opaqueFrom = -1;
            char end = 0;
            if ((s.mShape != "hgrad" && s.mShape != "vgrad") ||
                std::sscanf(word.c_str() + 6, "%d/%d%c", &clearTo, &opaqueFrom, &end) != 2 || clearTo < 0 ||
                opaqueFrom > 255 || clearTo + 2 > opaqueFrom) {
                *error = "\"" + text + "\": bad steps \"" + word + "\"";
                return false;
            }
            s.mClearTo = clearTo;
            s.mOpaqueFrom = opaqueFrom;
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
    if (2 * s.mInset >= std::min(s.mWidth, s.mHeight)) {
        *error = "\"" + text + "\": the inset leaves no room";
        return false;
    }
    if (int64_t(s.mWidth) * s.mCels > kMaxSide || int64_t(s.mHeight) * s.mRows > kMaxSide) {
        *error = "\"" + text + "\": the strip is too wide";
        return false;
    }
    *spec = s;
    return true;
}

namespace {

// The parts of a cursor, grown by `grow` for its outline; in the
// coordinates of a 32-pixel cel from (left, 0).
Shape CursorShape(const std::string& shape, double left, double grow)
{
    auto place = [&](const Points& points) {
        Points placed;
        for (const auto& [x, y] : points)
            placed.emplace_back(left + x, y);
        return Polygon(placed, grow);
    };
    if (shape == "pointer") {
        // The arrow's tip on the middle pixel, where the game holds the mouse.
        const Points arrow = {{0, 0}, {0, 15.5}, {3.6, 12.2}, {6.3, 17.6}, {8.8, 16.5}, {6.2, 11.2}, {11, 11.2}};
        Points points;
        for (const auto& [x, y] : arrow)
            points.emplace_back(16.15 + x * 0.88, 16.15 + y * 0.88);
        return place(points);
    }
    if (shape == "go_up" || shape == "go_down" || shape == "go_left" || shape == "go_right") {
        const Points up = {{16, 3}, {28, 15}, {21, 15}, {21, 28}, {11, 28}, {11, 15}, {4, 15}};
        Points points;
        for (const auto& [x, y] : up) {
            const double dx = x - 16, dy = y - 16;
            if (shape == "go_up")
                points.emplace_back(16 + dx, 16 + dy);
            else if (shape == "go_down")
                points.emplace_back(16 - dx, 16 - dy);
            else if (shape == "go_left")
                points.emplace_back(16 + dy, 16 - dx);
            else
                points.emplace_back(16 - dy, 16 + dx);
        }
        return place(points);
    }
    if (shape == "hand") {
        // An open hand, its palm on the middle.
        std::vector<Shape> parts = {
            RoundedBox(left + 9.5 - grow, 14 - grow, 14 + 2 * grow, 13 + 2 * grow, 4.5 + grow),
            Capsule(left + 11.2, 16, left + 11.2, 7, 1.9 + grow),   Capsule(left + 15, 15, left + 15, 4.5, 1.9 + grow),
            Capsule(left + 18.8, 15, left + 18.8, 5.5, 1.9 + grow), Capsule(left + 22.3, 17, left + 22.3, 9, 1.7 + grow),
            Capsule(left + 10.5, 23, left + 5, 16, 2.1 + grow),
        };
        return [parts](double x, double y) {
            return std::any_of(parts.begin(), parts.end(), [&](const Shape& part) { return part(x, y); });
        };
    }
    if (shape == "loupe") {
        const Shape rim = Ring(left + 14, 14, 6 - grow, 9.5 + grow), lens = Circle(left + 14, 14, 6.5);
        const Shape handle = Capsule(left + 20.5, 20.5, left + 27, 27, 2.6 + grow);
        return [=](double x, double y) { return rim(x, y) || handle(x, y) || (grow > 0 && lens(x, y)); };
    }
    // The gear: eight teeth round a hole; its outline grown every way.
    const Shape gear = [=](double x, double y) {
        const double dx = x - left - 16, dy = y - 16;
        const double d = std::hypot(dx, dy);
        const double tooth = std::clamp(std::sin(std::atan2(dy, dx) * 8) * 2.2, -1.0, 1.0);
        return d <= 11.5 + tooth * 2.5 && d >= 4.2;
    };
    if (grow <= 0)
        return gear;
    return [=](double x, double y) {
        for (int i = 0; i < 16; ++i) {
            const double angle = i * 3.14159265358979 / 8;
            if (gear(x + std::cos(angle) * grow, y + std::sin(angle) * grow))
                return true;
        }
        return gear(x, y);
    };
}

// A cursor: a soft shadow, a dark outline and the light body in the
// colour given, so it shows on dark and light ground alike.
void DrawCursor(Canvas& canvas, const std::string& shape, double left, uint32_t color)
{
    constexpr double kOutline = 1.4;
    const Shape outline = CursorShape(shape, left, kOutline);
    canvas.Fill([&](double x, double y) { return outline(x - 1.5, y - 1.5); }, Solid(0x50000000));
    canvas.Fill(outline, Solid(0xFF1A120C));
    const Paint body = LinearGradient(0, 4, Mix(color, 0xFFFFFFFF, 0.45), 0, 28, Mix(color, 0xFF000000, 0.12));
    if (shape == "loupe") {
        canvas.Fill(Circle(left + 14, 14, 6.5), Solid(0x90A8D8F0));
        canvas.Fill(Circle(left + 11.5, 11.5, 2.2), Solid(0xC0FFFFFF));
        canvas.Fill(Ring(left + 14, 14, 6, 9.5), body);
        canvas.Fill(Capsule(left + 20.5, 20.5, left + 27, 27, 2.6), Solid(Mix(0xFF7A4E28, color, 0.2)));
        return;
    }
    canvas.Fill(CursorShape(shape, left, 0), body);
}

bool IsCursor(const std::string& shape)
{
    return shape == "pointer" || shape == "hand" || shape == "loupe" || shape == "gear" || shape.rfind("go_", 0) == 0;
}

// The width of the rounded rim a surface of this shape gets.
double BevelOf(const std::string& shape, Look look, double w, double h)
{
    const double side = std::min(w, h);
    if (shape == "vgrad" || shape == "hgrad")
        return 0;
    if (shape == "tray")
        return 4;
    if (shape == "spread" || shape == "ledge" || shape == "wall" || shape == "bracket")
        return 0;
    if (look == Look::Water)
        return std::clamp(side * 0.1, 1.0, 4.0);
    if (shape == "ellipse")
        return side < 8 ? 1 : (w > 2.5 * h || h > 2.5 * w ? side * 0.25 : side * 0.45);
    if (shape == "frame")
        return 3;
    if (shape == "button")
        return std::clamp(side * 0.14, 2.0, 7.0);
    if (shape == "arch")
        return std::clamp(side * 0.07, 1.5, 9.0);
    return std::clamp(side * 0.09, 1.0, 7.0);
}

// The light of a glow: its middle whiter when it is a bright colour (a
// flame, a lamp), the alpha as the plain glow has it.
Paint GlowPaint(uint32_t color, double cx, double cy, double rx, double ry)
{
    const int high = std::max({int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)});
    const int low = std::min({int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)});
    const bool hot = high >= 0xC0 && high - low >= 0x30;
    return [=](double px, double py) {
        const double d = std::min(std::hypot((px - cx) / rx, (py - cy) / ry), 1.0);
        const uint32_t alpha = Mix(color, color & 0xFFFFFFu, d) >> 24;
        // The core's faint tail is cut, so most of the glow keeps one colour.
        const double core = hot && d < 0.5 ? std::exp(-d * d / 0.06) * 0.75 : 0;
        auto channel = [&](int shift) {
            const double c = double((color >> shift) & 0xFF);
            return c + (255 - c) * core;
        };
        return PackDithered(alpha, channel(16), channel(8), channel(0), int(px), int(py));
    };
}

// The surface's field, made once for every picture that shares its
// shape, size, look and cel: their colours play no part in it.
std::shared_ptr<const SurfaceField> FieldFor(SurfaceInput& surface, const Canvas& canvas, const Shape& area,
                                             bool boxed, double x, double y, double w, double h, int celLeft, int celTop,
                                             int cel)
{
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const SurfaceField>> made;
    char geometry[200];
    std::snprintf(geometry, sizeof geometry, " %dx%d %.3f,%.3f %.3fx%.3f %d %d %.3f %d %.3f %.3f", surface.mWidth,
                  surface.mHeight, x - celLeft, y - celTop, w, h, cel, int(surface.mLook), surface.mBevel,
                  surface.mVertical, surface.mBandRows, surface.mBandColumns);
    const std::string key = surface.mShape + geometry;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (const auto found = made.find(key); found != made.end())
            return found->second;
    }
    surface.mSeed = SeedOf(key);
    // Boxes are counted along each axis, as FillBox counts them: the same
    // coverage, found quicker.
    const std::string& shape = surface.mShape;
    const int width = surface.mWidth, height = surface.mHeight;
    if (boxed) {
        surface.mCoverage = Canvas::BoxCoverage(x, y, w, h, celLeft, celTop, width, height);
    } else if (shape == "tray") {
        surface.mCoverage = Canvas::BoxCoverage(x, y + h / 4, w, h - h / 4, celLeft, celTop, width, height);
    } else if (shape == "spread") {
        // The two sheets do not meet, so their shares add up.
        surface.mCoverage = Canvas::BoxCoverage(x + w * 0.11, y + h * 0.05, w * 0.389, h * 0.9, celLeft, celTop, width, height);
        const std::vector<float> right =
            Canvas::BoxCoverage(x + w * 0.502, y + h * 0.05, w * 0.378, h * 0.9, celLeft, celTop, width, height);
        for (size_t i = 0; i < right.size(); ++i)
            surface.mCoverage[i] += right[i];
    } else {
        surface.mCoverage = canvas.Coverage(area, celLeft, celTop, width, height);
    }
    auto field = std::make_shared<const SurfaceField>(MakeSurfaceField(surface));
    std::lock_guard<std::mutex> hold(lock);
    return made.emplace(key, field).first->second;
}

// One cel of a shape at (x, y), w by h, in its colour: where it lies, how it
// is painted plainly, and, for a gradient, where it starts and ends along
// its way (from the cel's left or top). Boxed shapes fill their whole box.
struct CelShape {
    Shape area;
    Paint paint;
    bool boxed = false;
    double from = 0, to = 0;
};

// A fade's alpha for drawing that leaves alphas up to clearTo and writes
// those from opaqueFrom on opaque: within either step the alpha is dithered
// between the step's two ends, so that over a few pixels the fade still
// climbs by its own alpha instead of jumping where it crosses the step.
Paint SteppedAlpha(Paint paint, int clearTo, int opaqueFrom)
{
    return [=](double x, double y) {
        const uint32_t p = paint(x, y);
        const int a = int(p >> 24);
        const double threshold = DitherOffset(int(x), int(y)) + 0.5;
        int stepped = a;
        if (a > 0 && a <= clearTo)
            stepped = double(a) / (clearTo + 1) > threshold ? clearTo + 1 : 0;
        else if (a >= opaqueFrom && a < 255)
            stepped = double(a - opaqueFrom + 1) / (256 - opaqueFrom) > threshold ? 255 : opaqueFrom - 1;
        return (p & 0xFFFFFFu) | uint32_t(stepped) << 24;
    };
}

CelShape ShapeOf(const PictureSpec& spec, double x, double y, double w, double h, uint32_t color, double celLeft = 0,
                 double celTop = 0)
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
        c.from = y + 0.5 - celTop;
        c.to = y + h - 0.5 - celTop;
    } else if (shape == "hgrad") {
        c.paint = LinearGradient(x + 0.5, 0, spec.mColor, x + w - 0.5, 0, spec.mColor2);
        c.from = x + 0.5 - celLeft;
        c.to = x + w - 0.5 - celLeft;
    } else if (shape == "glow") {
        // Fading out from the middle to nothing a pixel inside the rim: the
        // picture's edge pixels stay clear, so a glow scaled up or drawn
        // from a strip of cels shows no edge of its box or of the next cel.
        const double cx = x + w / 2, cy = y + h / 2;
        const double rx = std::max(w / 2 - 1, 0.5), ry = std::max(h / 2 - 1, 0.5);
        c.area = Ellipse(cx, cy, w / 2, h / 2);
        c.paint = spec.mLook != Look::Flat ? GlowPaint(color, cx, cy, rx, ry) : Paint([=](double px, double py) {
            const double d = std::hypot((px - cx) / rx, (py - cy) / ry);
            return Mix(color, color & 0xFFFFFFu, std::min(d, 1.0));
        });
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
        c.from = top + 0.5 - celTop;
        c.to = y + h - 0.5 - celTop;
    } else if (shape == "spread") {
        // The two sheets of an open book, a narrow gutter between them.
        const Shape left = Box(x + w * 0.11, y + h * 0.05, w * 0.389, h * 0.9);
        const Shape right = Box(x + w * 0.502, y + h * 0.05, w * 0.378, h * 0.9);
        c.area = [=](double px, double py) { return left(px, py) || right(px, py); };
    } else if (shape == "button") {
        c.area = RoundedBox(x, y, w, h, std::min({w, h}) * 0.22);
    } else if (shape == "ledge") {
        // Lit along its outer (top) edge, darker toward the box.
        const double top = y + h * kLedgeClear;
        c.area = Box(x, top, w, y + h - top);
        c.paint = LinearGradient(0, top + 0.5, spec.mColor, 0, y + h - 0.5, spec.mColor2);
        c.from = top + 0.5 - celTop;
        c.to = y + h - 0.5 - celTop;
    } else if (shape == "wall") {
        const double left = x + w * kWallClear;
        c.area = Box(left, y, x + w - left, h);
        c.paint = LinearGradient(left + 0.5, 0, spec.mColor, x + w - 0.5, 0, spec.mColor2);
        c.from = left + 0.5 - celLeft;
        c.to = x + w - 0.5 - celLeft;
    } else if (shape == "bracket") {
        // Where the ledge and the wall meet, the outer corner rounded,
        // shaded from the outer rim inwards.
        const double top = y + h * kLedgeClear, left = x + w * kWallClear;
        const double rows = y + h - top, columns = x + w - left, r = std::min(rows, columns) * 0.5;
        const Shape knob = Circle(left + r, top + r, r);
        c.area = [=](double px, double py) {
            const bool band = px >= left && py >= top && box(px, py);
            const bool rounded = px < left + r && py < top + r && !knob(px, py);
            return band && !rounded;
        };
        c.paint = [=](double px, double py) {
            const double inward = std::min((py - top) / rows, (px - left) / columns);
            return Mix(spec.mColor, spec.mColor2, std::clamp(inward, 0.0, 1.0));
        };
    }
    // Only the two plain gradients take steps (the parser refuses others).
    if (spec.mClearTo >= 0)
        c.paint = SteppedAlpha(c.paint, spec.mClearTo, spec.mOpaqueFrom);
    return c;
}

// The shape worn away by the outline's width all round.
Shape WornBy(const Shape& outer)
{
    return [=](double px, double py) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!outer(px + dx * kOutlineWidth, py + dy * kOutlineWidth))
                    return false;
        return true;
    };
}

// The rectangle from (x, y), w by h, that a cel's shape lies inside.
struct Bounds {
    double x = 0, y = 0, w = 0, h = 0;
};

// Lays the cel on the canvas, rimmed when the picture has an outline: only
// the pixels that meet its bounds are sampled. A boxed cel not placed
// fills its bounds.
void PaintCel(Canvas& canvas, const CelShape& cel, uint32_t outline, const Bounds& at, bool placed)
{
    const Shape outer = cel.area;
    if (outline) {
        // The whole shape in the outline's colour, then the shape worn away
        // by the outline's width in its own paint.
        canvas.Fill(outer, Solid(outline), at.x, at.y, at.w, at.h);
        canvas.Fill(WornBy(outer), cel.paint, at.x, at.y, at.w, at.h);
    } else if (cel.boxed && !placed) {
        canvas.FillBox(at.x, at.y, at.w, at.h, cel.paint);
    } else {
        canvas.Fill(outer, cel.paint, at.x, at.y, at.w, at.h);
    }
}

// Pieces laid plainly on top of a cel, each centred on its point and
// turned about it.
void PaintLayers(Canvas& canvas, const PictureSpec& spec, int left, int top)
{
    for (const PictureLayer& layer : spec.mLayers) {
        const PictureSpec& l = layer.mSpec;
        CelShape piece = ShapeOf(l, 0, 0, l.mWidth, l.mHeight, l.mColor);
        if (l.mLook != Look::Auto) {
            // A piece given a material is painted as a picture of its own,
            // lit and grained in its own frame, and laid turned with it.
            PictureSpec alone = l;
            alone.mOutline = 0;
            const std::shared_ptr<const ImageLib::Image> own = RenderPicture(alone, nullptr);
            const int ow = l.mWidth, oh = l.mHeight;
            piece.paint = [own, ow, oh](double px, double py) {
                const int ix = std::clamp(int(px), 0, ow - 1), iy = std::clamp(int(py), 0, oh - 1);
                return own->GetBits()[size_t(iy) * size_t(ow) + size_t(ix)] | 0xFF000000u;
            };
        }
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
        // The piece's frame turned onto the picture: its corners bound it.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const auto& [lx, ly] : {std::pair{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}}) {
            const double px = cx + lx * cs - ly * sn, py = cy + lx * sn + ly * cs;
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
        PaintCel(canvas, piece, l.mOutline, {x0, y0, x1 - x0, y1 - y0}, true);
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
    PaintCel(alone, ShapeOf(spec, ax, ay, aw, ah, 0xFF000000u), 0, {ax, ay, aw, ah}, false);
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

namespace {

// The label across the cel's middle (or on its row) and the marks at their
// points: light letters on dark colours, dark ones on light, with a halo of
// the other when `halo`, so they read on any grain.
void WriteWords(Canvas& canvas, const PictureSpec& spec, const LabelFont* font, uint32_t color, int left, int top,
                bool halo)
{
    if (!font)
        return;
    const int luma = int(((color >> 16) & 0xFF) * 3 + ((color >> 8) & 0xFF) * 6 + (color & 0xFF)) / 10;
    const bool dark = luma < 140;
    const uint32_t ink = dark ? 0xFFF4ECD8u : 0xFF241C14u, shade = dark ? 0xC0000000u : 0x60FFFFFFu;
    if (!spec.mLabel.empty())
        font->Write(canvas, Jorl::Utf8ToWString(spec.mLabel), left + spec.mWidth / 2,
                    top + (spec.mLabelY >= 0 ? spec.mLabelY : spec.mHeight / 2), ink, shade, halo);
    for (const PictureSpec::Mark& mark : spec.mMarks)
        font->Write(canvas, Jorl::Utf8ToWString(mark.text), left + mark.x, top + mark.y, ink, shade, halo);
}

} // namespace

bool MayBePhoto(const PictureSpec& spec)
{
    constexpr int64_t kPhotoPixels = 12000;
    const std::string& shape = spec.mShape;
    if (int64_t(spec.mWidth) * spec.mHeight * spec.mCels * spec.mRows < kPhotoPixels || spec.mShadow ||
        IsCursor(shape) || IsThing(shape) || shape == "glow" || shape == "hole")
        return false;
    const Look look = spec.mLook != Look::Auto ? spec.mLook : ChooseLook(shape, spec.mColor, spec.mWidth, spec.mHeight);
    return look != Look::Flat && look != Look::Smooth;
}

std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec, const LabelFont* font)
{
    if (!spec.mLayers.empty() && (spec.mColor >> 24) == 0 && (spec.mColor2 >> 24) == 0) {
        // A clear ground under pieces: a backdrop whose alpha marks only
        // its foreground, drawn again over what the game lays on it. Its
        // colours are painted whole, so a form without alpha (a JPEG) keeps
        // the ground and the pieces' soft edges over it; the alpha is the
        // pieces' alone.
        PictureSpec ground = spec;
        ground.mColor |= 0xFF000000u;
        ground.mColor2 |= 0xFF000000u;
        std::unique_ptr<ImageLib::Image> image = RenderPicture(ground, font);
        Canvas pieces(spec.mWidth * spec.mCels, spec.mHeight * spec.mRows);
        for (int cel = 0; cel < spec.mCels * spec.mRows; ++cel)
            PaintLayers(pieces, spec, cel % spec.mCels * spec.mWidth, cel / spec.mCels * spec.mHeight);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < pieces.Height(); ++y)
            for (int x = 0; x < pieces.Width(); ++x, ++bits)
                *bits = (*bits & 0xFFFFFFu) | (pieces.At(x, y) & 0xFF000000u);
        return image;
    }
    Canvas canvas(spec.mWidth * spec.mCels, spec.mHeight * spec.mRows);
    const std::string& shape = spec.mShape;
    const bool plain = spec.mLook == Look::Flat;
    const int count = spec.mCels * spec.mRows;
    for (int cel = 0; cel < count; ++cel) {
        const double along = count > 1 ? double(cel) / (count - 1) : 0.0;
        const uint32_t color = Mix(spec.mColor, spec.mColor2, along);
        const int celLeft = cel % spec.mCels * spec.mWidth, celTop = cel / spec.mCels * spec.mHeight;
        if (IsCursor(shape)) {
            // Drawn in a cel of its own and laid in its place in the grid.
            Canvas alone(spec.mWidth, spec.mHeight);
            DrawCursor(celTop == 0 ? canvas : alone, shape, celTop == 0 ? celLeft : 0, color);
            for (int py = 0; celTop > 0 && py < spec.mHeight; ++py)
                for (int px = 0; px < spec.mWidth; ++px)
                    canvas.Blend(celLeft + px, celTop + py, alone.At(px, py), 1.0);
            PaintLayers(canvas, spec, celLeft, celTop);
            continue;
        }
        // Every other cel shrinks a little about its middle.
        const double shrink = cel % 2 ? 0.85 : 1.0;
        const double w = spec.mWidth * shrink, h = spec.mHeight * shrink;
        const double x = celLeft + (spec.mWidth - w) / 2, y = celTop + (spec.mHeight - h) / 2;
        if (IsThing(shape) && !spec.mShadow) {
            ThingLook look;
            look.mColor = color;
            look.mColor2 = spec.mSecondGiven ? spec.mColor2 : 0;
            look.mCount = spec.mCount;
            look.mTurn = spec.mTurn;
            const double inset = spec.mInset * shrink;
            DrawThing(canvas, shape, x + inset, y + inset, w - 2 * inset, h - 2 * inset, look,
                      SeedOf(shape) ^ uint32_t(cel));
            PaintLayers(canvas, spec, celLeft, celTop);
            WriteWords(canvas, spec, font, color, celLeft, celTop, !plain);
            continue;
        }
        if (spec.mShadow) {
            PaintShadow(canvas, spec, celLeft, celTop, x, y, w, h);
            PaintLayers(canvas, spec, celLeft, celTop);
            WriteWords(canvas, spec, font, color, celLeft, celTop, !plain);
            continue;
        }
        const CelShape c = ShapeOf(spec, x, y, w, h, color, celLeft, celTop);
        const Shape& area = c.area;
        const Paint& paint = c.paint;
        const bool boxed = c.boxed;
        const double from = c.from, to = c.to;

        const Look look = plain ? Look::Flat : spec.mLook != Look::Auto ? spec.mLook : ChooseLook(shape, color, w, h);
        if (look == Look::Flat || shape == "hole") {
            PaintCel(canvas, c, spec.mOutline, {x, y, w, h}, false);
        } else {
            SurfaceInput surface;
            surface.mLook = look;
            surface.mShape = shape;
            surface.mWidth = spec.mWidth;
            surface.mHeight = spec.mHeight;
            surface.mVertical = shape != "hgrad" && shape != "wall";
            if (shape == "ledge" || shape == "bracket") {
                surface.mBandTop = h * kLedgeClear;
                surface.mBandRows = h - surface.mBandTop;
            }
            if (shape == "wall" || shape == "bracket") {
                surface.mBandLeft = w * kWallClear;
                surface.mBandColumns = w - surface.mBandLeft;
            }
            surface.mBevel = BevelOf(shape, look, w, h);
            const bool gradient =
                shape == "vgrad" || shape == "hgrad" || shape == "tray" || shape == "ledge" || shape == "wall";
            const std::shared_ptr<const SurfaceField> field =
                FieldFor(surface, canvas, area, boxed, x, y, w, h, celLeft, celTop, cel);
            const uint32_t first = gradient ? spec.mColor : color, last = gradient ? spec.mColor2 : color;
            const bool vertical = surface.mVertical;
            // The alpha is the plain picture's (most are opaque all over).
            const bool opaque = (first >> 24) == 0xFF && (last >> 24) == 0xFF;
            // A bracket's colour runs from its outer rim inwards: its plain
            // paint gives it, the surface its light and grain.
            const bool ownPaint = shape == "bracket";
            const Paint shaded = [field, paint, celLeft, celTop, first, last, vertical, from, to, opaque,
                                  ownPaint](double px, double py) {
                const int ix = int(px), iy = int(py);
                const uint32_t own = ownPaint ? paint(px, py) : 0;
                double rgb[3];
                ShadePixel(*field, ix - celLeft, iy - celTop, ownPaint ? own : first, ownPaint ? own : last, vertical,
                           from, to, rgb);
                return PackDithered(opaque ? 0xFFu : paint(px, py) >> 24, rgb[0], rgb[1], rgb[2], ix, iy);
            };
            canvas.FillCoverage(field->mCoverage, celLeft, celTop, spec.mWidth, spec.mHeight, shaded);
            if (spec.mOutline) {
                // The rim laid over the shaded shape, inside its edge.
                const Shape worn = WornBy(area);
                canvas.Fill([=](double px, double py) { return area(px, py) && !worn(px, py); }, Solid(spec.mOutline), x,
                            y, w, h);
            }
            if (shape == "button") {
                // A fine light line inside the rim, as on a framed plaque.
                const double inset = std::max(2.0, surface.mBevel + 1), r = std::min({w, h}) * 0.22;
                const Shape outer = RoundedBox(x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(r - inset, 1.0));
                const Shape inner =
                    RoundedBox(x + inset + 1, y + inset + 1, w - 2 * inset - 2, h - 2 * inset - 2, std::max(r - inset - 1, 1.0));
                canvas.Fill([=](double px, double py) { return outer(px, py) && !inner(px, py); }, Solid(0x48FFF0C8), x, y,
                            w, h);
            }
        }
        PaintLayers(canvas, spec, celLeft, celTop);
        WriteWords(canvas, spec, font, color, celLeft, celTop, !plain);
    }
    return canvas.ToImage();
}

} // namespace MkData
