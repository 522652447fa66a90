#pragma once
// The Gorgon's eyes: a carved face with eight eyes in an arch around it.
// A press on an eye toggles it and a fixed set of others; once all eight
// are lit the face wakes (its eyelids and eyes fade in, the jaw drops, a
// burst of smoke leaves the mouth) and two objects of the scene change.
// The mouth then holds a keyhole: one press puts the key item in, a second
// turns it, and 2.7 seconds later the puzzle is won.
//
// The board is 800 x 600 at (112, 24); the play rectangle is the whole
// canvas, so the base never closes the panel and the puzzle tests the
// board's edge itself. The skip lights the eyes and wakes the face but
// leaves the key to the player.
#include "game/minigames/MiniGameBase.h"
#include "game/sprite/ExtSprite.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class MGGorgon : public MiniGameBase {
public:
    struct Eye {
        // Loads the three pictures from the stem and places them; positions
        // are relative to the board until Offset moves them.
        void Load(const std::string& stem, int hitX, int hitY, int litX, int litY, int unlitX, int unlitY,
                  int glowX, int glowY);
        void Offset(float dx, float dy);
        // Strictly within 50 pixels of the hit centre.
        bool Contains(float px, float py) const;
        void Draw(Jorl::Graphics* g, float panelAlpha);

        float mX = 0, mY = 0;
        float mLitX = 0, mLitY = 0;
        std::unique_ptr<Jorl::DDImage> mImgLit;
        float mUnlitX = 0, mUnlitY = 0;
        std::unique_ptr<Jorl::DDImage> mImgUnlit;
        // Laid additively over an unlit eye.
        float mGlowX = 0, mGlowY = 0;
        std::unique_ptr<Jorl::DDImage> mImgGlow;
        bool mVisible = true;
        bool mLit = false;
        // Seconds since the eye last changed: it fades in over a second.
        float mFadeTime = 0;
        float mFadeDuration = 1.0f;
    };

    static constexpr int kEyes = 8;
    static constexpr int kBoardWidth = 800;
    static constexpr int kBoardHeight = 600;
    static constexpr float kEyeRadius = 50;
    static constexpr float kKeyholeRadius = 30;

    MGGorgon(const std::wstring& name, const std::wstring& onWin);
    ~MGGorgon() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    // Lights every eye and wakes the face; the key is still the player's.
    void Skip() override;
    // Ten "Y" or "N": the eight eyes lit, the key in, the key turning.
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // The scene's lock lit and its star put out.
    void UnlockScene();
    // The face wakes: its sound, and the smoke's 180 puffs.
    void StartMouth();
    bool OutsideBoard(int x, int y) const;

    std::unique_ptr<Jorl::DDImage> mImgBack;
    std::unique_ptr<Jorl::DDImage> mImgEyeLeft;
    std::unique_ptr<Jorl::DDImage> mImgEyeRight;
    std::unique_ptr<Jorl::DDImage> mImgMask;
    std::unique_ptr<Jorl::DDImage> mImgJaw;
    std::unique_ptr<Jorl::DDImage> mImgMouth;
    std::unique_ptr<Jorl::DDImage> mImgOpenedEyes;
    std::array<Eye, kEyes> mEyes;
    int mOriginX = 112;
    int mOriginY = 24;
    // The face's animation has started.
    bool mEyesDone = false;
    // Seconds since then.
    float mMouthTimer = 0;
    bool mKeyholeActive = false;
    int mKeyholeX = 398;
    int mKeyholeY = 418;
    bool mKeyInserted = false;
    bool mKeyTurning = false;
    std::unique_ptr<Jorl::DDImage> mImgKey;
    // Seconds since the turn started.
    float mKeyTimer = 0;
    // Eyes visible and lit.
    int mLitCount = 0;
    // For each eye, the eyes a press on it toggles (itself first).
    std::array<std::vector<int>, kEyes> mLinks;
    // The win has been reported.
    bool mClosing = false;
    // The puffs' parent, at the mouth; its alpha follows the panel's.
    ExtSprite mSmokeRoot;
    std::unique_ptr<Jorl::DDImage> mImgSmoke;
};
