#pragma once
// The base of the puzzle panels a scene opens over itself.
//
// The twenty puzzles come with the mini-game work; until then every name
// makes a plain base that draws nothing and never closes by itself.
#include <string>

namespace Jorl {
class Graphics;
}

class MiniGameBase {
public:
    MiniGameBase(std::wstring name, std::wstring onWin);
    virtual ~MiniGameBase() = default;
    virtual void Draw(Jorl::Graphics* g);
    virtual void Update();
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y, bool right);
    virtual void MouseUp(int x, int y);
    virtual std::wstring GetSpecData();
    virtual void SetSpecData(const std::wstring& data);
    virtual void StopSounds();

    void Open();

    // 0 closed, 1 opening, 2 open, 3 closing.
    int mState = 0;
    bool mCompleted = false;
    std::wstring mName;
    std::wstring mOnWin;
    float mTimer = 0;
    // What a puzzle not built yet was given from the save, given back to it.
    std::wstring mSpecData;
};

// The puzzle of that name; a plain base for a name no puzzle has.
MiniGameBase* CreateMiniGame(const std::wstring& name, const std::wstring& onWin);
