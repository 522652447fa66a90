#pragma once
// One picture of the opening film: an image (or a strip of five cells that
// cycles) placed by a position, a pivot, a scale, a rotation and a colour
// that lists of timed keys set for each clock value, optionally hanging
// from another layer's frame and flickering in alpha.
//
// Keys stay in the order they were appended and the lookup works on that
// order: prev is the last key below the clock, next the first above it
// (both strictly), so a key exactly at the clock blends its neighbours.
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

#include <string>
#include <vector>

namespace Jorl {
class Graphics;
class Image;
class LazyTransform;
} // namespace Jorl

class IntroLayer {
public:
    struct ColorKey {
        float mTime;
        Jorl::Color mColor;
    };
    struct PairKey { // position or scale
        float mTime;
        float mX, mY;
    };
    struct AngleKey {
        float mTime;
        float mAngle;
    };

    IntroLayer* mParent = nullptr; // not owned
    // The picture's file; it is read when the film is about to show
    // (AnimatedIntro::StartLoadingPictures), not when the film is made.
    std::string mImagePath;
    Jorl::Image* mImage = nullptr; // owned
    float mAnchorX = 0;
    float mAnchorY = 0;
    bool mAdditive = false;
    // A horizontal strip of five cells, ten a second.
    bool mAnimated = false;
    Jorl::Color mColor{255, 255, 255, 255};
    float mX = 0;
    float mY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mRotation = 0; // degrees, counter-clockwise on the screen
    // Radians a second of the alpha's swing; 0 or less for none.
    float mFlickerRate = 0;
    // Added to the clock for the flicker and the cell cycle.
    float mTimeOffset = 0;
    std::vector<ColorKey> mColorKeys;
    std::vector<PairKey> mPositionKeys;
    std::vector<PairKey> mScaleKeys;
    std::vector<AngleKey> mRotationKeys;

    IntroLayer() = default;
    IntroLayer(const IntroLayer&) = delete;
    IntroLayer& operator=(const IntroLayer&) = delete;
    ~IntroLayer();

    // Names the picture (read later) and how it is drawn.
    void SetImage(const std::string& path, bool animated, bool additive);
    // The picture read for the layer (null: none could be read); a strip
    // gets its five cells.
    void TakeImage(Jorl::Image* image);
    void AddColorKey(float time, const Jorl::Color& color);
    // The current values from the keys at clock t.
    void Update(float t);
    void Draw(Jorl::Graphics* g, float t);
    // Where and how Draw puts the image at clock t: the transform (the
    // context centres the source on its origin), the colour with the
    // parents' fade, and the source rectangle. False without an image.
    bool Placement(float t, Jorl::LazyTransform& transform, Jorl::Color& color, Jorl::Rect& source) const;
};
