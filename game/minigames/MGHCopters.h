#pragma once
// The helicopter pads: five numbered toy helicopters on six pads in a ring
// with two links across it, one pad always empty. A press on a helicopter
// with an empty pad beside it flies it there. With every helicopter home
// (pad n holds helicopter n) and pad 0 empty, the cover over a pair of
// glasses fades; a press on them gives "CE_Glasses" and completes the
// panel. Helicopter 4 is missing until the player brings "CE_HCopter".
#include "game/minigames/MiniGameBase.h"

#include <memory>
#include <string>

class ExtSprite;

class MGHCopters : public MiniGameBase {
public:
    static constexpr int kPads = 6;

    struct Helicopter {
        // 1 to 5; its home is the pad of that number.
        int number;
        // Placed on its pad; its children, in drawing order: the shadow,
        // the body with its number, the rotor, the axis, the glow.
        ExtSprite* sprite;
        ExtSprite* shadowSprite;
        ExtSprite* bodySprite;
        ExtSprite* screwSprite;
        ExtSprite* axisSprite;
        ExtSprite* glowSprite;

        // Home: the glow fades in and flickers through its cels; away it
        // fades.
        void SetGlow(bool on);
        // Up and down again over a second while it moves there, its shadow
        // falling away below it.
        void FlyTo(float x, float y);
    };
    struct Pad {
        int x, y; // from the origin
        std::unique_ptr<Helicopter> helicopter;
    };

    MGHCopters(const std::wstring& name, const std::wstring& onWin);
    ~MGHCopters() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // The pad the helicopter on pad i may fly to, or -1.
    int FindFreeNeighbour(int pad) const;
    bool IsSolvedArrangement() const;

    int mOriginX = 161;
    int mOriginY = 30;
    bool mLocked = true;
    std::unique_ptr<ExtSprite> mRootSprite;
    ExtSprite* mHelicopterLayer = nullptr;
    bool mSolved = false;
    // Left of the running flight; below 0 when none runs.
    float mFlightTimer = 0.02f;
    ExtSprite* mCoverSprite = nullptr;
    ExtSprite* mGlassesSprite = nullptr;
    Pad mPads[kPads];
    // No arrival sounds (after a skip).
    bool mQuiet = false;

private:
    // Helicopter n (0 for none) on each pad, made afresh; glowing at home
    // when `glowing`.
    void Arrange(const int numbers[kPads], bool glowing);
    void Fly(int from, int to);
    void Land();
    // The helicopter on the pad with a free pad beside it, under (x, y)
    // from the origin; -1 for none.
    int PadToFly(int x, int y) const;
    bool OverGlasses(int x, int y) const;

    // The pictures the helicopters share: the shadow, the rotor, the axis.
    std::unique_ptr<Jorl::DDImage> mImgShadow;
    std::unique_ptr<Jorl::DDImage> mImgScrew;
    std::unique_ptr<Jorl::DDImage> mImgAxis;
};
