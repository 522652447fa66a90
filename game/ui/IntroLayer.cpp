/*
 * Computes and draws one intro layer for each clock value. Update interpolates the colour,
 * flicker, position, scale and rotation from the key lists and stores the results. Placement turns
 * those stored values, the parent chain and the cell clock into a transform, a colour and a source
 * rectangle, and Draw hands them to the graphics context. Placement and Draw only read what Update
 * stored, so Update has to run first for the same clock. A parent's values are read as its own
 * last Update left them.
 */
#include "game/ui/IntroLayer.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"

#include <cmath>

namespace {

// The number of cells in an animated strip. TakeImage gives the image this many columns, and
// Placement cycles through them.
constexpr int kCells = 5;

// The keys around t in list order: prev the last below, next the first
// above; either stands in for the other when missing. False without keys.
template <typename Key>
bool FindKeys(const std::vector<Key>& keys, float t, const Key*& prev, const Key*& next)
{
    prev = nullptr;
    next = nullptr;
    // With keys at 0, 1 and 2 and t = 1, prev is the key at 0 and next is the key at 2, so the key
    // at 1 is skipped. With t = -1 only next is found, and prev takes its place.
    for (const Key& key : keys) {
        if (key.mTime < t)
            prev = &key;
        if (key.mTime > t && !next)
            next = &key;
    }
    if (!prev)
        prev = next;
    if (!next)
        next = prev;
    // Both pointers are null only when the list is empty.
    return prev != nullptr;
}

template <typename Key>
float Blend(const Key* prev, const Key* next, float t)
{
    // Equal keys give 0, so the held key's value is used; this happens with one key or with the
    // clock beyond either end. Keys at 2 and 4 with t = 3 give 0.5.
    return prev == next ? 0.0f : (t - prev->mTime) / (next->mTime - prev->mTime);
}

// Truncates toward zero: going from 0 to 255 at u = 0.5 gives 127.
int Channel(int from, int to, float u) { return int(float(from) + float(to - from) * u); }

} // namespace

IntroLayer::~IntroLayer() { delete mImage; }

void IntroLayer::SetImage(const std::string& path, bool animated, bool additive)
{
    // The layer draws nothing from here until TakeImage supplies the newly named picture.
    delete mImage;
    mImage = nullptr;
    mImagePath = path;
    mAnimated = animated;
    mAdditive = additive;
}

void IntroLayer::TakeImage(Jorl::Image* image)
{
    delete mImage;
    mImage = image;
    // mAnimated is read here, so SetImage has to come first for the strip to be split into cells.
    if (mImage && mAnimated) {
        mImage->mCelColumns = kCells;
        mImage->mCelRows = 1;
    }
}

void IntroLayer::AddColorKey(float time, const Jorl::Color& color) { mColorKeys.push_back({time, color}); }

void IntroLayer::Update(float t)
{
    const ColorKey *prevColor, *nextColor;
    if (FindKeys(mColorKeys, t, prevColor, nextColor)) {
        const float u = Blend(prevColor, nextColor, t);
        const Jorl::Color& a = prevColor->mColor;
        const Jorl::Color& b = nextColor->mColor;
        mColor = Jorl::Color(Channel(a.mRed, b.mRed, u), Channel(a.mGreen, b.mGreen, u),
                             Channel(a.mBlue, b.mBlue, u), Channel(a.mAlpha, b.mAlpha, u));
    } else {
        // Without colour keys the layer is opaque white, and the flicker below still applies.
        mColor = Jorl::Color(255, 255, 255, 255);
    }
    if (mFlickerRate > 0.0f) {
        // v swings between 0 and 1, so the alpha is scaled between half and full. At v = 0, an
        // alpha of 200 becomes 100.
        const float v = (std::sin(mFlickerRate * (t + mTimeOffset)) + 1.0f) * 0.5f;
        mColor.mAlpha = int(float(mColor.mAlpha) * (0.5f + 0.5f * v));
    }

    const PairKey *prev, *next;
    // Without keys of a kind, the position, scale or rotation keeps whatever it last held.
    if (FindKeys(mPositionKeys, t, prev, next)) {
        const float u = Blend(prev, next, t);
        mX = prev->mX + (next->mX - prev->mX) * u;
        mY = prev->mY + (next->mY - prev->mY) * u;
    }
    if (FindKeys(mScaleKeys, t, prev, next)) {
        const float u = Blend(prev, next, t);
        mScaleX = prev->mX + (next->mX - prev->mX) * u;
        mScaleY = prev->mY + (next->mY - prev->mY) * u;
    }
    const AngleKey *prevAngle, *nextAngle;
    if (FindKeys(mRotationKeys, t, prevAngle, nextAngle))
        mRotation = prevAngle->mAngle + (nextAngle->mAngle - prevAngle->mAngle) * Blend(prevAngle, nextAngle, t);
}

bool IntroLayer::Placement(float t, Jorl::LazyTransform& transform, Jorl::Color& color, Jorl::Rect& source) const
{
    if (!mImage)
        return false;
    const int width = mImage->GetWidth();
    const int height = mImage->GetHeight();
    const float cellWidth = mAnimated ? float(width) / 5.0f : float(width);
    transform.Reset();
    // Shifting by half a cell and half the height, then subtracting the anchor, puts the anchor at
    // the origin. Rotation and scale therefore turn about the anchor before the layer moves to mX,
    // mY.
    transform.Translate(cellWidth * 0.5f, float(height) * 0.5f);
    transform.Translate(-mAnchorX, -mAnchorY);
    transform.RotateDegrees(mRotation);
    transform.Scale(mScaleX, mScaleY);
    transform.Translate(mX, mY);
    // A parent carries its children's frame and fades them, but does not
    // tint them.
    float alphaFactor = 1.0f;
    // Each ancestor's frame is applied in turn, nearest parent first. Their alphas multiply:
    // parents at alpha 128 and 255 scale the child by about 0.5.
    for (const IntroLayer* parent = mParent; parent; parent = parent->mParent) {
        transform.RotateDegrees(parent->mRotation);
        transform.Scale(parent->mScaleX, parent->mScaleY);
        transform.Translate(parent->mX, parent->mY);
        alphaFactor *= float(parent->mColor.mAlpha) / 255.0f;
    }
    color = Jorl::Color(mColor.mRed, mColor.mGreen, mColor.mBlue, int(float(mColor.mAlpha) * alphaFactor));
    source = Jorl::Rect(0, 0, width, height);
    if (mAnimated) {
        const int cell = width / kCells;
        // A clock before a negative offset counts back from the last cell
        // instead of reaching before the strip.
        const int k = (int((t + mTimeOffset) * 2000.0f / 200.0f) % kCells + kCells) % kCells;
        source = Jorl::Rect(cell * k, 0, cell, height);
    }
    return true;
}

void IntroLayer::Draw(Jorl::Graphics* g, float t)
{
    // Tinting and the draw mode are set back to their plain state after the draw, so later drawing
    // is unaffected.
    g->SetTintImages(true);
    g->SetDrawMode(mAdditive ? Jorl::DRAWMODE_ADDITIVE : Jorl::DRAWMODE_NORMAL);
    Jorl::LazyTransform transform;
    Jorl::Color color;
    Jorl::Rect source;
    if (Placement(t, transform, color, source)) {
        g->SetColor(color);
        // A transparent layer changes no pixel in either draw mode.
        if (color.mAlpha > 0 && mAnimated)
            g->DrawImagePartTransformedAtFloat(mImage, transform, source, 0, 0);
        else if (color.mAlpha > 0)
            g->DrawImageTransformedAtFloat(mImage, transform, 0, 0);
    }
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->SetTintImages(false);
}
