#pragma once
// The chest lock: a picture cut into nine square pieces on a 3 x 3 grid,
// and eight buttons on the borders between cells, each swapping the two
// pieces it joins with a half-second cross-fade. Every piece back in its
// own cell wins. The centre is an empty socket until the player brings
// the missing piece (the item "PuzzlePiece"), which shuffles the picture
// with twenty random swaps.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>
#include <string>

class MGChestLock : public MiniGameBase {
public:
    struct Slot {
        // The piece the cell shows, and the one fading in (-1 none).
        int mPiece = 0;
        int mIncoming = -1;
        float mFadeLeft = -1;
    };
    struct SwapButton {
        int mX = 0, mY = 0; // its centre
        int mFirst = 0, mSecond = 0;
        bool mHovered = false;
    };

    static constexpr int kCells = 9;
    static constexpr int kButtons = 8;
    static constexpr int kPieceSize = 152;

    MGChestLock(const std::wstring& name, const std::wstring& onWin);
    ~MGChestLock() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    // Every piece home; the next update wins.
    void Skip() override;
    // Locked and shuffling as "Y" or "N", then the nine cells' pieces.
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // Refused (with its sound) while either cell fades.
    void SwapSlots(int first, int second);
    // The twenty random swaps of the piece's insertion.
    void Shuffle();
    // The pieces of a line the lock could have written: the flags "Y" or
    // "N", then each piece once.
    static bool ReadLine(const std::wstring& data, std::array<int, kCells>& pieces);
    bool IsSwapping() const;
    bool IsSolved() const;

    bool mLocked = true;
    // Only within the press that unlocks it.
    bool mShuffling = false;
    int mShuffleCount = 20;
    int mOriginX = 211;
    int mOriginY = 23;
    int mLastX = 0, mLastY = 0;
    std::unique_ptr<Jorl::DDImage> mImgBack;
    std::unique_ptr<Jorl::DDImage> mImgFront;
    std::unique_ptr<Jorl::DDImage> mImgButton;
    std::unique_ptr<Jorl::DDImage> mImgButtonOver;
    std::unique_ptr<Jorl::DDImage> mImgCenter;
    std::array<std::unique_ptr<Jorl::DDImage>, kCells> mPieces;
    std::array<Slot, kCells> mSlots;
    std::array<SwapButton, kButtons> mButtons;
    float mFadeTime = 0.5f;
};
