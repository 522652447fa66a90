#pragma once
// The photo buttons: a picture of a room with a face and a cat, and six
// round buttons around it (light, candy, mouse, dog, photo, reset). Each
// fades some of the picture's layers in or out; the photo wins when the
// lamp is lit, the face smiles and the cat strikes its finishing pose, and
// otherwise sets the picture back. The dog button is missing until the
// player brings it (the item "DogButton"). Only that is saved: a restored
// puzzle has its button and the start picture.
#include "game/minigames/MiniGameBase.h"
#include "game/sprite/ExtSprite.h"

#include <array>
#include <memory>
#include <string>

class MGPhotoPuzzle : public MiniGameBase {
public:
    enum Button { kReset, kCandy, kDog, kPhoto, kLight, kMouse, kButtons };
    enum Layer {
        kLed1, kLed2, kLed3, kLed4, kShade1, kShade2, kFaceNormal, kFaceHappy, kFaceSad,
        kCatNormal, kCatArmed, kCatScared, kCatFinish, kMouseLayer, kDogLayer, kLayers
    };

    // A circle of radius 35 at (x + 35, y + 35), from the panel's corner.
    struct ButtonRecord {
        int mX = 0, mY = 0;
        std::unique_ptr<Jorl::DDImage> mImage; // its highlight
        bool mHovered = false;
        // Pressed since the last reset: it no longer hovers.
        bool mUsed = false;
    };
    struct LayerRecord {
        int mX = 0, mY = 0;
        std::unique_ptr<Jorl::DDImage> mImage;
        float mAlpha = 0;
        // -1 idle; else each fade runs its half second.
        float mFadeOut = -1;
        float mFadeIn = -1;
        bool Shown() const { return mAlpha > 0.99f; }
        bool Hidden() const { return mAlpha < 0.01f; }
    };

    MGPhotoPuzzle(const std::wstring& name, const std::wstring& onWin);
    ~MGPhotoPuzzle() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    // "Locked" while the dog button is missing, else empty.
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // Only from fully hidden, and only from fully shown: a layer mid-fade
    // is left alone.
    void FadeIn(int layer);
    void FadeOut(int layer);
    // The start picture back, fading, and the buttons free again.
    void ResetPicture();

    int mPanelX = 112;
    int mPanelY = 25;
    std::unique_ptr<Jorl::DDImage> mImgBack;
    // Owns its picture; clear until the button is placed.
    ExtSprite mDogButton;
    bool mButtonMissing = true;
    std::array<ButtonRecord, kButtons> mButtons;
    std::array<LayerRecord, kLayers> mLayers;
};
