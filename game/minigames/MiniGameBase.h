#pragma once
// The base of the puzzle panels a scene opens over itself: the panel's
// states and fades, the dimmed scene behind it, the frame with its close
// button, the skip bar that charges over the play, the help overlay, the
// completion flag the scene reads and clears, and the saved line. A name
// no puzzle claims gets the base itself: a plain green panel with the
// name, the frame and the skip bar, which the skip completes.
//
// The scene drives one object in this order: the constructor, at most one
// SetSpecData, then cycles of Open, updates, draws and mouse calls until
// mState is closed again; GetSpecData at any time; StopSounds and the
// destructor last. Every clock advances by 0.01 per update. Everything
// runs on the main thread but the construction and SetSpecData of a
// mini-game restored with its scene (see MiniGameStage.h).
#include <memory>
#include <string>

namespace Jorl {
class Graphics;
class DDImage;
class MemoryImage;
} // namespace Jorl

class ImageButton;
class MiniGameStage;

class MiniGameBase {
public:
    enum { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
    enum { kHelpHidden = 0, kHelpFadingIn = 1, kHelpShown = 2, kHelpFadingOut = 3 };

    MiniGameBase(std::wstring name, std::wstring onWin);
    MiniGameBase(const MiniGameBase&) = delete;
    MiniGameBase& operator=(const MiniGameBase&) = delete;

    // The virtual operations, in their fixed order.
    virtual ~MiniGameBase();
    // The placeholder panel.
    virtual void Draw(Jorl::Graphics* g);
    // The clocks, the skip charge, the one tip about skipping, the fades
    // and the help overlay; a puzzle calls it from its own.
    virtual void Update();
    // The hand outside the play rectangle, the skip button's hover.
    virtual void MouseMove(int x, int y);
    // A press outside the play rectangle closes the panel; a press on the
    // charged skip button skips at once; any press puts a shown help away.
    virtual void MouseDown(int x, int y, bool right);
    // Lets a pressed skip button go.
    virtual void MouseUp(int x, int y);
    // Completes the puzzle unsolved and closes it.
    virtual void Skip();
    // The puzzle's saved line: no '"', '<' or '&'. The base has none: it
    // gives the empty text and ignores what it is given.
    virtual std::wstring GetSpecData();
    virtual void SetSpecData(const std::wstring& data);
    // Unloads the sounds the puzzle plays; the base plays none of its own.
    virtual void StopSounds();
    // At once and silently, or with the closing sound and fade.
    virtual void Close(bool immediately);

    // The opening sound and fade; called by the scene only.
    void Open();
    // Enables the skip button again with the charge restarted, for a puzzle
    // that was waiting for its item.
    void ResetSkip();
    // The win, once per object: mCompleted set and the closing fade begun.
    // The scene clears mCompleted, so a puzzle opened again after its win
    // reads mWon to leave its ending alone.
    void ReportWin();
    // Dims the whole canvas behind the panel.
    void DrawFrame(Jorl::Graphics* g);
    // The frame, close button, skip bar and bottom bar around the
    // rectangle, then the help overlay.
    void DrawBorder(Jorl::Graphics* g, int x, int y, int width, int height);
    // The help text of the key, when the text table exists.
    void SetHelpText(std::wstring key);
    void DrawHelp(Jorl::Graphics* g);
    void UpdateHelp();
    std::wstring GetName() const { return mName; }
    std::wstring GetOnWin() const { return mOnWin; }
    // Inside the play rectangle, both bounds included.
    bool IsInPlayRect(int x, int y) const;

    struct Area {
        int x, y, width, height;
    };
    // The help box every puzzle shows, and the margin its text keeps inside
    // it. The text stands centred on the box; the close hint's line starts
    // kHelpHintRise above the box's lower edge less half the text's height,
    // so a longer text and the hint grow towards each other.
    static constexpr int kHelpWidth = 540;
    static constexpr int kHelpHeight = 154;
    static constexpr int kHelpMargin = 20;
    static constexpr int kHelpHintRise = 16;

    int mState = kClosed;
    // Seconds in the current fade.
    float mTimer = 0;
    float mOpenTime = 0.5f;
    float mCloseTime = 0.5f;
    // Given at creation: the factory key, and the scene block run on a win.
    std::wstring mName;
    std::wstring mOnWin;
    std::wstring mHelpText;
    std::wstring mCloseHint;
    // Set when the puzzle is won or skipped; the scene runs the win block
    // and clears it.
    bool mCompleted = false;
    // Kept once the win is reported (ReportWin).
    bool mWon = false;
    // The fade of the whole panel, 0 to 1.
    float mAlpha = 0;
    // Set by the puzzles that show the close button's hover picture.
    bool mCloseHover = false;
    // The frame's pictures; one that failed to load is left out.
    std::unique_ptr<Jorl::DDImage> mImgCorner;
    std::unique_ptr<Jorl::DDImage> mImgTileH;
    std::unique_ptr<Jorl::DDImage> mImgTileV;
    std::unique_ptr<Jorl::DDImage> mImgFrameBar;
    std::unique_ptr<Jorl::DDImage> mImgClose;
    std::unique_ptr<Jorl::DDImage> mImgCloseHover;
    std::unique_ptr<Jorl::DDImage> mImgHelpCorner;
    // Fills over mSkipChargeTime seconds of play; the button works above
    // 0.99.
    float mSkipCharge = 0;
    float mSkipChargeTime = 120.0f;
    bool mSkipTipShown = false;
    // 444 x 15, placed by every DrawBorder. Disabled (4) nothing of it
    // shows and it takes no input.
    std::unique_ptr<ImageButton> mSkipButton;
    std::unique_ptr<Jorl::DDImage> mImgSkipBack;
    // The help overlay. The interface panel's help button sets
    // kHelpFadingIn and the timer 0.
    int mHelpState = kHelpHidden;
    float mHelpTimer = 0;
    float mHelpFadeInTime = 0.5f;
    float mHelpFadeOutTime = 0.5f;
    float mHelpAlpha = 0;
    Area mHelpRect{0, 0, 0, 0};
    Area mPlayRect{192, 100, 640, 480};
    // The help text and close hint, rendered once at full strength the
    // first time the overlay is drawn; the fades apply when it is drawn.
    std::unique_ptr<Jorl::MemoryImage> mHelpImage;
    // The scene that made the mini-game, or null (see MiniGameStage.h).
    MiniGameStage* mStage = nullptr;

private:
    void RenderHelpImage();
};
