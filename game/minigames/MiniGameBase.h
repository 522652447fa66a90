#pragma once
// The base of the puzzle panels a scene opens over itself, as the scene
// hosts them: the panel's state and fades, the completion flag the scene
// reads and clears, the saved data, and the mouse. A name no puzzle claims
// gets the base itself: a plain panel that fades in, shows its name and
// closes again on a press outside its play rectangle, so that no scene
// traps the player.
//
// Every clock advances by 0.01 per update; everything runs on the main
// thread.
#include <string>

namespace Jorl {
class Graphics;
}

class MiniGameStage;

class MiniGameBase {
public:
    enum { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

    MiniGameBase(std::wstring name, std::wstring onWin);
    MiniGameBase(const MiniGameBase&) = delete;
    MiniGameBase& operator=(const MiniGameBase&) = delete;
    virtual ~MiniGameBase() = default;

    virtual void Draw(Jorl::Graphics* g);
    // The fades, the skip charge and the one tip about skipping; a puzzle
    // calls it from its own.
    virtual void Update();
    virtual void MouseMove(int x, int y);
    // A press outside the play rectangle closes the panel; any press puts
    // away a help text that is shown.
    virtual void MouseDown(int x, int y, bool right);
    virtual void MouseUp(int x, int y);
    // The puzzle's own saved data: one line with no '"', '<' or '&'. The
    // base has none: it gives the empty text and ignores what it is given.
    virtual std::wstring GetSpecData();
    virtual void SetSpecData(const std::wstring& data);
    virtual void StopSounds();
    // At once and silently, or with the closing sound and fade.
    virtual void Close(bool immediately);

    // The opening sound and fade; called by the scene only.
    void Open();
    // Dims the whole canvas behind the panel.
    void DrawFrame(Jorl::Graphics* g);
    // Inside the play rectangle, both bounds included.
    bool IsInPlayRect(int x, int y) const;

    struct PlayRect {
        int x, y, width, height;
    };

    int mState = kClosed;
    float mTimer = 0;
    float mOpenTime = 0.5f;
    float mCloseTime = 0.5f;
    // Given at creation: the factory key, and the scene block run on a win.
    std::wstring mName;
    std::wstring mOnWin;
    // Set by the puzzle when it is won; the scene clears it after running
    // the win block.
    bool mCompleted = false;
    // The fade of the whole panel, 0 to 1.
    float mAlpha = 0;
    // Fills over mSkipChargeTime seconds of play.
    float mSkipCharge = 0;
    float mSkipChargeTime = 120.0f;
    bool mSkipTipShown = false;
    // The help overlay: 0 hidden, 1 fading in, 2 shown, 3 fading out. The
    // interface panel's help button sets 1 and the timer 0.
    int mHelpState = 0;
    float mHelpTimer = 0;
    float mHelpAlpha = 0;
    PlayRect mPlayRect{192, 100, 640, 480};
    // The scene that made the mini-game, or null (see MiniGameStage.h).
    MiniGameStage* mStage = nullptr;

private:
    void UpdateHelp();
};
