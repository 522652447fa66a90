#pragma once
// Angels against demons: twenty angels and four demons on a board of 25
// points joined by 40 lines. Twelve angels must first be brought from the
// inventory ("Angel"); then the player places the angels on free points and,
// once all are out, moves them along the lines. After each move one demon
// moves: a demon beside an angel with a free point straight behind it
// jumps and strikes the angel, else a random demon steps to a random free
// point beside it. Four demons hemmed in at once win; six struck angels
// fail, and the next press sets the board up again.
//
// The rules read only the pieces' places (Board), so a player that thinks
// ahead can ask them what the demons may answer.
#include "game/minigames/MiniGameBase.h"

#include <memory>
#include <string>
#include <vector>

class ExtSprite;

class MGAngelsVsDemons : public MiniGameBase {
public:
    static constexpr int kPoints = 25;
    static constexpr int kAngels = 20;
    static constexpr int kDemons = 4;
    // The angels the player brings: 0 to 11.
    static constexpr int kSupplied = 12;
    static constexpr int kHome = -1;
    static constexpr int kStruck = -2;
    // Struck angels that fail the game.
    static constexpr int kStrikesToFail = 6;

    struct Board {
        int demonPoints[kDemons] = {0, 4, 20, 24};
        // A board point, kHome or kStruck.
        int angelPoints[kAngels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        // 1 free, 0 taken by an angel or a demon: the only record of
        // occupancy the rules consult.
        int pointFree[kPoints] = {0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                  1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0};

        // The angel standing on the point (the lowest), or -1.
        int AngelOn(int point) const;
        bool IsDemonPoint(int point) const;
        // Every neighbour of the demon's point is taken; a jump it could
        // make does not matter.
        bool IsBlocked(int demon) const;
        bool AllBlocked() const;
        // Some angel on the board has a free neighbour.
        bool AnyAngelCanMove() const;
        // Where the demon on the point may go: the jumps over neighbouring
        // angels onto free points straight behind them when there are any,
        // else the free neighbours; in the order the demon picks from.
        void DemonOptions(int point, std::vector<int>& options) const;
    };

    // The lines from a point, in the order they were added.
    static const std::vector<int>& Neighbours(int point);
    static bool AreNeighbours(int a, int b);
    // A point's centre relative to the board's corner.
    static float CentreX(int point) { return 135.0f + 91.0f * float(point % 5); }
    static float CentreY(int point) { return 160.0f + 91.0f * float(point / 5); }

    MGAngelsVsDemons(const std::wstring& name, const std::wstring& onWin);
    ~MGAngelsVsDemons() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    Board mBoard;
    std::unique_ptr<ExtSprite> mBackSprite;
    // Children of mBackSprite.
    ExtSprite* mAngelSprites[kAngels] = {};
    ExtSprite* mDemonSprites[kDemons] = {};
    // Children of the demons.
    ExtSprite* mLockSprites[kDemons] = {};
    // Shows where the angel in hand would go; placed on the board but
    // updated and drawn apart from it, above the pieces.
    std::unique_ptr<ExtSprite> mGhostSprite;
    std::unique_ptr<Jorl::DDImage> mImgAngel;
    std::unique_ptr<Jorl::DDImage> mImgStar;
    std::unique_ptr<Jorl::DDImage> mImgDemon;
    std::unique_ptr<Jorl::DDImage> mImgLock;
    std::unique_ptr<Jorl::DDImage> mImgFailBack;
    int mSelectedAngel = -1;
    int mHoverPoint = -1;
    bool mAllPlaced = false;
    bool mLocked = true;
    float mWinTimer = -1.0f;
    int mStruckCount = 0;
    float mFailFadeIn = -1.0f;
    float mFailFadeOut = -1.0f;
    std::wstring mFailText;
    int mSuppliedCount = 0;
    float mTwinkleTimer = 0;
    float mMoveCooldown = -1.0f;

private:
    // One demons' turn: a jump when any demon has one (the lowest such
    // demon), else a step of a random demon. True when an angel was struck.
    bool MoveDemons(bool jumpsOnly);
    // A jump, else a step; the locks; the failure at the sixth strike.
    void DemonsTurn();
    // All angels out, none in hand, none able to move, while the demons
    // are not all hemmed in and the game is not lost.
    bool NoAngelCanGoOn() const;
    void UpdateLocks();
    void ShowFailure();
    void ResetBoard();
    void StartPlay();
    static bool ReadPosition(const std::wstring& data, Board& board);
    void TakeInHand(int angel);
    void HandNextAngel();
    void Play(const wchar_t* sound);
    void DrawFailure(Jorl::Graphics* g, int a);

    // While a saved line is restored on the loading thread, the sounds it
    // would play wait here for the main thread.
    std::vector<const wchar_t*>* mDeferredSounds = nullptr;
};
