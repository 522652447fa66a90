#pragma once
// One named look of a scene object: its picture strip and how position,
// scale, rotation, colour, clip and animation move from start to final
// values over the state's time; its cursor, hover text, wobble and event
// blocks. The object feeds it its clock; the state interpolates, draws
// itself and hit-tests at pixel level in its ancestors' frame.
#include <memory>
#include <string>

#include "engine/image/SharedImage.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"
#include "engine/util/LazyTransform.h"
#include "game/fx/FxStage.h"
#include "game/scene/Procedure.h"

namespace Jorl {
class Graphics;
class Image;
class MemoryImage;
class XMLParser;
struct XMLToken;
}

class SceneObject;

class ObjectState : public FxPose {
public:
    // Cursor numbers of the game's cursor set.
    static constexpr int kPointerCursor = 13;

    explicit ObjectState(SceneObject* owner);
    ObjectState(const ObjectState&) = delete;
    ObjectState& operator=(const ObjectState&) = delete;
    ~ObjectState() override;

    // Reads the attributes of the start token, then the tokens up to the
    // "state" end tag with the event blocks among them.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
    // The picture (unless the object can never be seen), the hover text,
    // and the start values.
    void LoadImages();
    void Update(float time);
    void Draw(Jorl::Graphics* g);
    void DrawNavHint(Jorl::Graphics* g);
    // Pixel-exact: the drawn frame's pixel under (x, y) is not transparent.
    // On a hit the outputs receive the pixel's place in the whole strip.
    // The ancestors' alpha is the object's to test (SceneObject::HitTest).
    bool HitTest(int x, int y, int* pixelX = nullptr, int* pixelY = nullptr);

    // Where the hit test finds the state: worked out on the first test and
    // kept until its owner reports a change of its own or an ancestor's
    // placement (SceneObject::PlacementChanged). Every change of a field it
    // depends on (position, scale, turn, alpha, the picture, the current
    // state, the parent) comes through the state's and object's own
    // operations, which report it.
    struct HitPlacement {
        bool valid = false;
        bool hittable = false;       // not a ghost, alpha 32 and more, a picture, an area
        bool ancestorsVisible = true; // the ancestors' alphas multiplied reach 32
        Jorl::MemoryImage* image = nullptr;
        // The point into the picture's pixels (before the frame's offset).
        Jorl::Matrix3x3 inverse{false};
        // Nothing outside this screen box (inclusive) can be hit.
        int left = 0, top = 0, right = -1, bottom = -1;
    };
    const HitPlacement& Placement();
    // Forgets the placement; the owner's PlacementChanged calls it.
    void ForgetPlacement() { mHit.valid = false; }
    // The current frame's rectangle as last drawn.
    void GetScreenBounds(int& left, int& top, int& width, int& height) const;
    // Starts the wobble when the point touches the picture.
    void MouseOver(int x, int y);
    void Click();
    const std::wstring& GetText() const { return mHoverText; }
    // Set by effects and scripts: held, start and final alike.
    void SetPosition(float x, float y) override;
    void SetAlpha(int alpha) override;
    void HoldScale(float scale) override;
    void HoldRotation(float degrees) override;
    float GetX() const override { return mX; }
    float GetY() const override { return mY; }

    Jorl::MemoryImage* GetImage() const { return mImage.GetImage(); }
    // The frame that drawing shows at the current animation position.
    int DrawnFrame() const;
    int FrameWidth() const;

    SceneObject* mOwner;
    std::wstring mName;
    std::wstring mImagePath;
    Jorl::SharedImageHandle mImage;
    // A "frames" of 0 or less is read as 1.
    int mFrames = 1;
    int mHotspotX = 0, mHotspotY = 0;
    int mStartX = 0, mStartY = 0;
    int mFinalX = 0, mFinalY = 0;
    float mStartScaleX = 1, mStartScaleY = 1;
    float mFinalScaleX = 1, mFinalScaleY = 1;
    int mStartRotation = 0, mFinalRotation = 0;
    // Read colours are held within 0..255.
    Jorl::Color mStartColor{255, 255, 255, 255};
    Jorl::Color mFinalColor{255, 255, 255, 255};
    float mStartAnim = 0, mFinalAnim = 0;
    Jorl::Rect mStartClip;
    Jorl::Rect mFinalClip;
    float mX = 0, mY = 0;
    float mScaleX = 1, mScaleY = 1;
    float mRotation = 0;
    Jorl::Color mColor{255, 255, 255, 255};
    float mAnim = 0;
    Jorl::Rect mClip;
    float mDuration = 0;
    float mStateTime = 0;
    bool mAdditive = false;
    bool mGhost = false;
    bool mHitZone = false;
    bool mNavHint = false;
    bool mWaveRunning = false;
    bool mWaveReversed = false;
    int mWaveAmount = 0;
    int mWaveRange = 0;
    float mWaveTime = 0;
    float mWaveClock = 0;
    float mWaveOffset = 0;
    std::wstring mWaveSound;
    std::unique_ptr<Procedure> mOnDown, mOnEnd, mOnHint, mOnEnter, mOnLeave;
    int mCursor = kPointerCursor;
    std::wstring mTextKey;
    std::wstring mHoverText;
    Jorl::LazyTransform mDrawTransform;

private:
    void ReadAttributes(const Jorl::XMLToken& start);
    // Tells the owner its placement changed when this is its current state,
    // else forgets this state's own.
    void ReportPlacementChange();
    void DrawImage(Jorl::Graphics* g, Jorl::Image* image);
    // False when a scale of the state or of an ancestor is 0: the picture
    // then has no area and no inverse.
    bool HasArea() const;

    HitPlacement mHit;
};
