#pragma once
// The shadows and the light a scene's objects cast on its backdrops (the
// full-width pictures a scene lays under everything, at its left edge): a
// soft shadow, the object's own outline blurred, below and to the right of
// each large object; a warm pool of light round each small lamp or candle
// flame. They are painted into the backdrop pictures, so the objects' own
// pictures, and their pixel hit tests, stay as they are; the objects'
// first states place them.
#include "engine/image/ImageLib.h"
#include "tools/mkdata/PictureSpec.h"
#include "tools/mkdata/SceneShot.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace MkData {

struct CastShadow {
    std::string mImage;
    int mLeft = 0, mTop = 0; // the object's picture on the canvas
};

struct CastLight {
    double mX = 0, mY = 0, mRadius = 0;
    uint32_t mColor = 0;
};

struct Castings {
    int mLeft = 0, mTop = 0; // the backdrop on the canvas
    // The later backdrops laid over it (left, top, right, bottom): nothing
    // is cast where they hide it.
    std::vector<std::array<int, 4>> mHidden;
    std::vector<CastShadow> mShadows;
    std::vector<CastLight> mLights;
};

// The spec that draws a picture, or null when the data makes none.
using SpecOf = std::function<const PictureSpec*(const std::string& path)>;

// Adds, per backdrop picture of the scene, what the objects after it cast.
void FindCastings(const std::vector<ScenePlacement>& scene, const SpecOf& specOf,
                  std::map<std::string, Castings>* castings);

// Lays the castings on the backdrop as drawn; `picture` draws an object's
// first cel.
void ApplyCastings(ImageLib::Image& backdrop, const Castings& castings, const ScenePicture& picture);

} // namespace MkData
