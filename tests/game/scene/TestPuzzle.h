#pragma once
// A puzzle for the tests of the scenes that host puzzles: a press inside
// its play rectangle wins it (and closes it), a press outside closes it;
// its saved data is whatever text it was given, and it can take the item
// held on the mouse. Installed as the factory's maker for a test's length.
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"

#include <string>

namespace SceneTest {

class TestPuzzle : public MiniGameBase {
public:
    using MiniGameBase::MiniGameBase;

    void MouseDown(int x, int y, bool right) override
    {
        ++mPresses;
        const bool inside = mState != kClosed && IsInPlayRect(x, y);
        MiniGameBase::MouseDown(x, y, right);
        if (!inside)
            return;
        if (mTakesItem)
            if (Level* level = LevelManager::GetInstance()->GetCurrentLevel())
                level->mCursorItemUsed = true;
        mCompleted = true;
        Close(false);
    }
    void MouseMove(int x, int y) override
    {
        ++mMoves;
        MiniGameBase::MouseMove(x, y);
    }
    void MouseUp(int, int) override { ++mReleases; }
    std::wstring GetSpecData() override { return mData; }
    void SetSpecData(const std::wstring& data) override { mData = data; }
    void StopSounds() override { ++StopCount(); }

    // Puzzles whose sounds were stopped, since the maker was installed.
    static int& StopCount()
    {
        static int count = 0;
        return count;
    }
    static MiniGameBase* Make(const std::wstring& name, const std::wstring& onWin)
    {
        return new TestPuzzle(name, onWin);
    }

    std::wstring mData;
    bool mTakesItem = false;
    int mPresses = 0;
    int mMoves = 0;
    int mReleases = 0;
};

// Every name makes a TestPuzzle while it lives.
class TestPuzzleMaker {
public:
    TestPuzzleMaker()
    {
        TestPuzzle::StopCount() = 0;
        SetMiniGameMakerForTests(&TestPuzzle::Make);
    }
    ~TestPuzzleMaker() { SetMiniGameMakerForTests(nullptr); }
    TestPuzzleMaker(const TestPuzzleMaker&) = delete;
    TestPuzzleMaker& operator=(const TestPuzzleMaker&) = delete;
};

} // namespace SceneTest
