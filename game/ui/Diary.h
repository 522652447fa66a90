#pragma once
// The player's diary over the scene.
//
// Its pages come with the diary work; until then it stays closed.
namespace Jorl {
class Graphics;
}

class Diary {
public:
    static Diary* GetInstance();

    void Draw(Jorl::Graphics* g);
    void UnlockPage(int page);
    void Update() {}
    // One unlocked page, page 0 current, closed.
    void Reset()
    {
        mState = 0;
        mUnlockedPages = 1;
    }
    void MouseMove(int, int) {}
    void MouseDown(int, int) {}
    void MouseUp(int, int) {}

    // 0 closed.
    int mState = 0;
    // The pages the player may read: the first always.
    int mUnlockedPages = 1;

private:
    Diary() = default;
};
