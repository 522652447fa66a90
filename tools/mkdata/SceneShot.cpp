/*
 * Reads where a scene file's objects first appear and draws a reduced screenshot of the scene.
 * ReadScenePlacements walks the XML tokens, tracking depth to find each object's first direct
 * state (position, hotspot, flags, picture) and whether a later state has no picture. It then adds
 * each parent's already resolved position and subtracts the hotspot to get each picture's
 * top-left. RenderSceneShot composes the pictures in file order on a 1024x768 canvas, and Reduce
 * area-averages that down to the asked size.
 */
#include "tools/mkdata/SceneShot.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace MkData {

namespace {

constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 768;

// An object as read, before its parent's position is added.
struct Placed {
    std::string mName;
    std::string mParent;
    std::string mImage;
    int mX = 0, mY = 0;             // the object's position, its parent's added later
    // The point of the picture that is placed at the position.
    int mHotX = 0, mHotY = 0;
    bool mAdditive = false;
    bool mGhost = false;
    bool mShown = false;             // a first state with a picture, not a hit zone
    bool mLeaves = false;            // a later state without a picture
};

// Parses "x,y". False when the attribute is missing or holds fewer than two integers.
bool ReadPair(const std::map<std::wstring, std::wstring>& attributes, const wchar_t* name, int* x, int* y)
{
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return false;
    return std::swscanf(found->second.c_str(), L"%d,%d", x, y) == 2;
}

// Only the exact text "true" counts; anything else or absence is false.
bool IsTrue(const std::map<std::wstring, std::wstring>& attributes, const wchar_t* name)
{
    const auto found = attributes.find(name);
    return found != attributes.end() && found->second == L"true";
}

// Straight-alpha "over", or the source's colour weighted by its alpha added.
void Compose(ImageLib::Image& canvas, const ImageLib::Image& picture, int left, int top, bool additive)
{
    for (int y = 0; y < picture.mHeight; ++y) {
        const int cy = top + y;
        if (cy < 0 || cy >= canvas.mHeight)
            continue;
        for (int x = 0; x < picture.mWidth; ++x) {
            const int cx = left + x;
            if (cx < 0 || cx >= canvas.mWidth)
                continue;
            const uint32_t s = picture.mBits[size_t(y) * size_t(picture.mWidth) + size_t(x)];
            const uint32_t sa = s >> 24;
            // Fully clear source pixels leave the canvas untouched.
            if (sa == 0)
                continue;
            uint32_t& d = canvas.mBits[size_t(cy) * size_t(canvas.mWidth) + size_t(cx)];
            const uint32_t da = d >> 24;
            uint32_t out = 0;
            // Blends the three colour channels; alpha is handled after.
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                uint32_t c;
                // For example, dc 200 plus sc 255 at sa 128 gives 328, capped at 255.
                if (additive)
                    c = std::min<uint32_t>(255, dc + (sc * sa + 127) / 255);
                else
                    c = (sc * sa + dc * (255 - sa) + 127) / 255;
                out |= c << shift;
            }
            // Additive drawing keeps the canvas alpha. "Over" gives sa + da(1-sa).
            const uint32_t a = additive ? da : sa + (da * (255 - sa) + 127) / 255;
            d = out | (a << 24);
        }
    }
}

} // namespace

// Each output pixel averages the canvas span it covers (sx by sy pixels, partial pixels weighted
// by the fraction inside).
std::unique_ptr<ImageLib::Image> Reduce(const ImageLib::Image& canvas, int width, int height)
{
    auto out = std::make_unique<ImageLib::Image>();
    // Null for a size below 1 or a failed allocation.
    if (width < 1 || height < 1 || !out->Allocate(width, height))
        return nullptr;
    // A 1024-wide canvas reduced to 256 gives sx = 4.
    const double sx = double(canvas.mWidth) / width, sy = double(canvas.mHeight) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int cy = int(y0); cy < canvas.mHeight && cy < y1; ++cy) {
                // The part of canvas row cy inside [y0, y1).
                const double wy = std::min<double>(cy + 1, y1) - std::max<double>(cy, y0);
                for (int cx = int(x0); cx < canvas.mWidth && cx < x1; ++cx) {
                    const double w = wy * (std::min<double>(cx + 1, x1) - std::max<double>(cx, x0));
                    const uint32_t p = canvas.mBits[size_t(cy) * size_t(canvas.mWidth) + size_t(cx)];
                    // Colour is weighted by alpha times coverage, so clear pixels do not tint the
                    // average.
                    const double a = (p >> 24) * w;
                    sum[0] += ((p >> 16) & 0xFF) * a;
                    sum[1] += ((p >> 8) & 0xFF) * a;
                    sum[2] += (p & 0xFF) * a;
                    sum[3] += a;
                    area += w;
                }
            }
            uint32_t pixel = 0;
            // An all-clear span stays 0.
            if (sum[3] > 0) {
                auto channel = [&](double v) { return uint32_t(std::lround(std::clamp(v / sum[3], 0.0, 255.0))); };
                // Alpha is the mean over the covered area, and colours are divided by the summed
                // alpha.
                const uint32_t a = uint32_t(std::lround(std::clamp(sum[3] / area, 0.0, 255.0)));
                pixel = (a << 24) | (channel(sum[0]) << 16) | (channel(sum[1]) << 8) | channel(sum[2]);
            }
            out->mBits[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    }
    return out;
}

bool ReadScenePlacements(const std::string& sceneFile, std::vector<ScenePlacement>* placements, std::string* error)
{
    Jorl::XMLParser parser;
    if (!parser.Open(sceneFile)) {
        *error = "cannot read " + sceneFile;
        return false;
    }
    std::vector<Placed> objects;
    // inObject is true inside an object element. stateSeen is true once that object's first direct
    // state is read.
    bool inObject = false, stateSeen = false;
    int depth = 0, objectDepth = 0;
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        // Leaving the element at the object's depth ends the object.
        if (token.mType == Jorl::XMLToken::TYPE_END) {
            if (inObject && depth == objectDepth)
                inObject = false;
            --depth;
            continue;
        }
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        ++depth;
        // An object nested in another is not read as a new one.
        if (token.mValue == L"object" && !inObject) {
            inObject = true;
            stateSeen = false;
            objectDepth = depth;
            Placed object;
            // A missing name or parent reads as empty.
            object.mName = Jorl::WStringToString(token.mAttributes[L"name"]);
            object.mParent = Jorl::WStringToString(token.mAttributes[L"parent"]);
            objects.push_back(object);
        } else if (token.mValue == L"state" && inObject && depth == objectDepth + 1 && stateSeen) {
            if (!token.mAttributes.count(L"img"))
                objects.back().mLeaves = true;
        } else if (token.mValue == L"state" && inObject && depth == objectDepth + 1) {
            stateSeen = true;
            Placed& object = objects.back();
            const auto& attributes = token.mAttributes;
            // "pos" first, else "s_pos".
            if (!ReadPair(attributes, L"pos", &object.mX, &object.mY))
                ReadPair(attributes, L"s_pos", &object.mX, &object.mY);
            ReadPair(attributes, L"hotspot", &object.mHotX, &object.mHotY);
            object.mAdditive = IsTrue(attributes, L"is_add");
            object.mGhost = IsTrue(attributes, L"is_ghost");
            const auto image = attributes.find(L"img");
            // A hit zone's picture is not shown.
            if (image != attributes.end() && !IsTrue(attributes, L"is_hitzone")) {
                object.mImage = Jorl::WStringToString(image->second);
                object.mShown = true;
            }
        }
    }
    if (parser.HasFailed()) {
        *error = sceneFile + ": " + Jorl::WStringToUtf8(parser.GetErrorText());
        return false;
    }
    // A child's position is its parent's plus its own; parents come first.
    std::map<std::string, std::pair<int, int>> positions;
    placements->clear();
    for (const Placed& object : objects) {
        int x = object.mX, y = object.mY;
        // A parent not yet seen, or none, adds nothing.
        if (const auto parent = positions.find(object.mParent); parent != positions.end()) {
            x += parent->second.first;
            y += parent->second.second;
        }
        // Stores the absolute position, so grandchildren resolve through it.
        positions[object.mName] = {x, y};
        ScenePlacement placed;
        placed.mName = object.mName;
        placed.mImage = object.mShown ? object.mImage : std::string();
        // Position 300,200 with hotspot 20,10 puts the picture's top-left at 280,190.
        placed.mLeft = x - object.mHotX;
        placed.mTop = y - object.mHotY;
        placed.mAdditive = object.mAdditive;
        placed.mGhost = object.mGhost;
        placed.mLeaves = object.mLeaves;
        placements->push_back(placed);
    }
    return true;
}

std::unique_ptr<ImageLib::Image> RenderSceneShot(const std::string& sceneFile, int width, int height,
                                                 const ScenePicture& picture, std::string* error)
{
    std::vector<ScenePlacement> placements;
    if (!ReadScenePlacements(sceneFile, &placements, error))
        return nullptr;
    ImageLib::Image canvas;
    if (!canvas.Allocate(kCanvasWidth, kCanvasHeight)) {
        *error = "no memory for the scene's canvas";
        return nullptr;
    }
    // Drawn in file order, later pictures over earlier ones.
    for (const ScenePlacement& placed : placements) {
        if (placed.mImage.empty())
            continue;
        const std::unique_ptr<ImageLib::Image> image = picture(placed.mImage);
        // Pictures the callback cannot draw are skipped.
        if (image)
            Compose(canvas, *image, placed.mLeft, placed.mTop, placed.mAdditive);
    }
    // Reduce fails only for a size below 1 or a failed allocation.
    auto shot = Reduce(canvas, width, height);
    if (!shot)
        *error = "bad screenshot size";
    return shot;
}

} // namespace MkData
