#pragma once
// The fence: seven spots in a row, three rams on the left, three wolves on
// the right, the middle spot free. Rams move only right and wolves only
// left, a step onto the free neighbouring spot or a jump over one piece;
// the rams and wolves changing sides wins, after a glow of two seconds. A
// button puts the start back. The middle ram is missing until the player
// brings it (the item "L07MG01SLOT").
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>
#include <string>

class MGFence : public MiniGameBase {
public:
    // One piece. A move cross-fades it from the spot it leaves to the one
    // it takes over 0.3 seconds.
    struct Animal {
        void Update();
        void Draw(Jorl::Graphics* g, float factor);
        // Strictly inside the picture where it stands (or leaves from).
        bool Contains(int px, int py) const;

        // -1 idle, else 0 to 0.3 into a move.
        float mMoveTime = -1;
        int mX = 0, mY = 0;
        int mTargetX = 0, mTargetY = 0;
        float mLeavingAlpha = 1;
        float mArrivingAlpha = 0;
        Jorl::DDImage* mImage = nullptr; // the ram's or the wolf's
        bool mIsRam = true;
        // The spot it holds; a move takes its new one at once.
        int mSpot = 0;
    };

    static constexpr int kSpots = 7;
    static constexpr int kAnimals = 6;

    MGFence(const std::wstring& name, const std::wstring& onWin);
    ~MGFence() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    // Sets the pieces solved; the glow and the win follow while it is open.
    void Skip() override;
    // "Locked", or per spot 1 a ram, 2 a wolf, -1 none.
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    void ResetAnimals();
    // The record made an idle ram or wolf standing on the spot.
    void Stand(Animal& animal, bool ram, int spot);
    bool IsSolved() const;
    // Where a piece on the spot is drawn, from the panel's corner; 0, 0 for
    // no spot.
    static void GetSpotPosition(int spot, int& x, int& y);
    // The spot's piece, or null.
    Animal* AnimalOn(int spot);

    int mOriginX = 83;
    int mOriginY = 50;
    std::unique_ptr<Jorl::DDImage> mImgBack;
    bool mLocked = true;
    std::unique_ptr<Jorl::DDImage> mImgRam;
    std::unique_ptr<Jorl::DDImage> mImgWolf;
    std::unique_ptr<Jorl::DDImage> mImgBottomMask;
    std::unique_ptr<Jorl::DDImage> mImgResetNormal;
    std::unique_ptr<Jorl::DDImage> mImgResetOver;
    std::unique_ptr<Jorl::DDImage> mImgResetPressed;
    bool mResetHovered = false;
    bool mResetPressed = false;
    // -1 none; else it grows to 1 and the puzzle is won.
    float mGlowTime = -1;
    // The middle ram of the three (record 1) is the missing one.
    std::array<Animal, kAnimals> mAnimals;
};
