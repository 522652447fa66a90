#pragma once
// The juke box: three coins power it up; two push buttons move a catcher
// along a rack of eleven records by a scrambled jump table, the third
// fetches the record under it. The right one is carried to the turntable
// and played: the ballerina dances, the lights run, the curtain rises and
// the compartment opens on the diadem. The first click there gives the
// diadem, the second ends the puzzle.
#include "game/minigames/MiniGameBase.h"

#include <memory>

namespace Jorl {
class DDImage;
class Graphics;
} // namespace Jorl

class MGJukeBox : public MiniGameBase {
public:
    enum {
        kWaitingForCoins = 0,
        kPoweringUp = 1,
        kReady = 2,
        kCatching = 3,
        kCarrying = 4,
        kPuttingBack = 5,
        kPlaying = 6,
    };
    enum { kLevels = 11 };

    MGJukeBox(const std::wstring& name, const std::wstring& onWin);
    ~MGJukeBox() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    // Puts in the missing coins from the inventory and lets the machine
    // fetch the right record by itself; the diadem and the compartment are
    // still the player's. Refused without enough coins.
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // Whether this run of the program has started the "JukeBox" music; the
    // tune starts it once a run. Tests set it back.
    static bool sPackStarted;

    // The catcher's height at each rack level, and for each level the
    // levels the up and the down button go to.
    int mLevelY[kLevels];
    int mJumpTable[kLevels][2];
    bool mDiademInside = true;
    bool mDownPressed = false, mUpPressed = false, mPlayPressed = false;
    bool mDownHover = false, mUpHover = false, mPlayHover = false;
    float mCatcherY;
    float mGlideStartY;
    float mGlideTargetY;
    float mGlideClock = 0;
    int mCatcherLevel = 5;
    int mMachineState = kWaitingForCoins;
    float mMachineTimer = 0;
    int mCarriedRecord = -1;
    float mCatchTime = 2.0f;
    float mCarryTime = 1.6f;
    float mReturnTime = 2.0f;
    float mPlayTime = 4.5f;
    bool mAutoCatch = false;
    int mRightRecord = 6;
    float mSafeTimer = -1.0f;
    float mSafeOpenTime = 2.0f;
    bool mSafeOpen = false;
    bool mCompartmentHover = false;
    bool mCoinSlotHover = false;
    int mCoinsInserted = 0;
    float mPowerUpTime = 0.5f;
    float mWrongFlash = 0;
    float mShowTimer = -1.0f;

private:
    bool CatcherRests() const;
    void Glide();
    void Move(int button);
    void Catch();
    void OpenSafe();
    void UpdateButtonHover(int x, int y);
    void ShowHint(const wchar_t* key);

    std::unique_ptr<Jorl::DDImage> mImgBack, mImgFacade, mImgButtonUp, mImgButtonDown, mImgButtonPlay, mImgBallet,
        mImgBigLed, mImgLed, mImgCurtain, mImgPanelUp, mImgPanelDown, mImgRecord, mImgRecordLabel, mImgPillar,
        mImgCatcher, mImgWire, mImgToneArm, mImgComics, mImgDiadem, mImgStar;
};
