#pragma once
// The rotating rings: 24 gems on a diamond of cells under nine overlapping
// rings of four cells each. A press turns a ring a quarter turn clockwise
// and moves its gems one cell on; rings that share a cell wait for each
// other. Solved when each of the five coloured rings holds four gems of its
// colour; then the gears spin free, the jaw on the right drops, and the
// lever put into the machine and pulled ends the puzzle.
//
// Gems and rings number their colours differently; every picture table
// here is indexed by the gem's colour number, and a ring's own number is
// turned into that before it picks a picture.
#include "game/minigames/MiniGameBase.h"

#include <memory>
#include <vector>

namespace Jorl {
class DDImage;
class Graphics;
} // namespace Jorl

class MGCircles : public MiniGameBase {
public:
    enum { kGemColours = 6, kCells = 24, kRings = 9 };
    // Each ring's cells in the order a turn moves the gems on: the gem of
    // each cell goes to the next.
    static const int kRingCells[kRings][4];
    // The gem colour each cell holds when solved, which is also the board
    // before the shuffle; the grey cells (0) are not checked, the other
    // twenty decide.
    static const int kSolvedColours[kCells];

    struct Spark {
        float x, y, age, life;
    };
    struct Ring {
        Ring(int x, int y, int ringColour);
        // One update of the turn, the glow and the sparks.
        void Update();
        bool Rests() const { return startAngle == targetAngle; }

        int centreX, centreY;
        float angle = 0;
        int startAngle = 0;
        int targetAngle = 0;
        float turnTime = 0;
        float turnDuration = 0.6f;
        // The ring's own colour number (0 grey, 1 red, 2 green, 3 blue,
        // 4 yellow, 5 violet).
        int colour;
        bool hovered = false;
        float glowPhase;
        std::vector<Spark> sparks;
        float sparkTimer = 0;
    };
    struct Gem {
        void Update();
        // The cell it moves from (its index at rest) and to (-1 at rest).
        int cell = 0;
        int targetCell = -1;
        // The gem's colour number (0 grey, 1 red, 2 blue, 3 green, 4
        // violet, 5 yellow).
        int colour = 0;
        float moveTime = 0;
        float moveDuration = 0.6f;
        float x = 0, y = 0;
    };

    MGCircles(const std::wstring& name, const std::wstring& onWin);
    ~MGCircles() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    // The gems in their solved places; the win follows as in play, and the
    // lever is still the player's to set and pull.
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    void RotateRing(int ring);
    bool CanRotate(int ring) const;
    bool IsSolved() const;

    // For the bench: every ring the shuffle turned, in order, counted or not.
    const std::vector<int>& ShuffleTurns() const { return mShuffleTurns; }

    int mLeverState = 0;
    float mLeverTimer = 0;
    float mLeverTurnTime = 1.0f;
    int mMouthPhase = 0;
    float mMouthTimer = 0;
    float mMouthDropTime = 1.0f;
    bool mSolved = false;
    bool mShuffling = false;
    float mYesTimer = -1.0f;
    float mGearAngle = 0;
    int mGearDirection = 1;
    bool mShufflePending = true;
    std::vector<Ring> mRings;
    Gem mGems[kCells];
    float mWinFlashTimer = -1.0f;
    bool mClosing = false;

private:
    void CycleGems(const int (&path)[4]);
    void Shuffle();
    void DrawRing(Jorl::Graphics* g, const Ring& ring);
    void DrawWinFlash(Jorl::Graphics* g);

    std::unique_ptr<Jorl::DDImage> mImgBack, mImgAddBack, mImgCircleBottom, mImgCircleTop;
    std::unique_ptr<Jorl::DDImage> mImgGems[kGemColours];
    std::unique_ptr<Jorl::DDImage> mImgDiscs[kGemColours];
    std::unique_ptr<Jorl::DDImage> mImgMasks[3];
    std::unique_ptr<Jorl::DDImage> mImgMaskBack;
    std::unique_ptr<Jorl::DDImage> mImgGears[4];
    std::unique_ptr<Jorl::DDImage> mImgLever1, mImgLever2, mImgYes1, mImgYes2, mImgJaw, mImgJawMask;
    std::vector<int> mShuffleTurns;
};
