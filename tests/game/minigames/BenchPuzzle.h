#pragma once
// A puzzle for the bench's own tests, made through the seam as every puzzle
// is: it waits for the key "L02_Key" (its skip disabled meanwhile), then
// three presses inside win it. Its line is "Locked" or the presses made; a
// restored count plays "BenchPuzzle_Restored", on the main thread.
#include "engine/app/AppBase.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameBase.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/ImageButton.h"

#include <string>

namespace PuzzleTest {

class BenchPuzzle : public MiniGameBase {
public:
    BenchPuzzle(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
    {
        mPlayRect = {212, 134, 600, 400};
        SetUpPuzzle(*this, L"MG_GORGON_HELP_TEXT");
        mSkipButton->mState = ImageButton::STATE_DISABLED;
    }

    void MouseDown(int x, int y, bool right) override
    {
        const bool inside = mState != kClosed && IsInPlayRect(x, y);
        MiniGameBase::MouseDown(x, y, right);
        if (!inside || mHelpState != kHelpHidden)
            return;
        if (mLocked) {
            if (UseHeldItem(mStage, L"L02_Key")) {
                mLocked = false;
                ResetSkip();
                SoundBank::GetInstance()->PlaySound(L"BenchPuzzle_Unlock");
            } else if (!mStage || !mStage->GetHeldItem()) {
                ShowCaption(mStage, L"MG_GORGON_MOUTH_TEXT");
            }
            return;
        }
        SoundBank::GetInstance()->PlaySound(L"BenchPuzzle_Press");
        if (++mPresses == 3) {
            mCompleted = true;
            Close(false);
        }
    }
    std::wstring GetSpecData() override { return mLocked ? L"Locked" : std::to_wstring(mPresses); }
    void SetSpecData(const std::wstring& line) override
    {
        if (line == L"Locked")
            return;
        int presses = 0;
        // A line it could not have written leaves it as made.
        if (ScanIntegers(line, &presses, 1) != 1 || presses < 0 || presses > 2)
            return;
        mLocked = false;
        mSkipButton->mState = ImageButton::STATE_NORMAL;
        mPresses = presses;
        if (mStage)
            mStage->RunOnMainThread([this] {
                mRestoredOnMainThread = !Jorl::gApp || Jorl::gApp->IsMainThread();
                SoundBank::GetInstance()->PlaySound(L"BenchPuzzle_Restored");
            });
    }
    void StopSounds() override
    {
        for (const wchar_t* sound : {L"BenchPuzzle_Unlock", L"BenchPuzzle_Press", L"BenchPuzzle_Restored"})
            SoundBank::GetInstance()->UnloadSound(sound);
    }

    static MiniGameBase* Make(const std::wstring& name, const std::wstring& onWin)
    {
        return name == L"BenchPuzzle" ? new BenchPuzzle(name, onWin) : nullptr;
    }

    bool mLocked = true;
    int mPresses = 0;
    bool mRestoredOnMainThread = false;
};

} // namespace PuzzleTest
