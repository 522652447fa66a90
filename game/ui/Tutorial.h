#pragma once
// The tutorial's fifteen tips: a small framed window with an explanation and
// a to-do line, placed near what it explains, mostly with an arrow pointing
// at it and, for some, a highlight hole through which the player clicks the
// real object while the rest of the screen is dimmed. The first tip asks
// whether the player wants tips at all; scripts test the answer.
//
// A plain singleton: the in-game root widget makes it, updates it after the
// level manager, gives it the pointer while its window is up and deletes it
// with itself; the save file restores it.
#include <map>
#include <memory>
#include <string>

namespace Jorl {
template <class T>
class Singleton;
class DDImage;
class Graphics;
class MemoryImage;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

class Tutorial {
public:
    enum WindowState { WINDOW_HIDDEN = 0, WINDOW_FADING_IN = 1, WINDOW_SHOWN = 2, WINDOW_FADING_OUT = 3 };
    // Tip numbers (0 none).
    enum Tip {
        TIP_NONE = 0,
        TIP_FIRST_QUESTION = 1,
        TIP_BOOK_IN_THE_CAR = 2,
        TIP_DIARY = 3,
        TIP_CITY_SIGN = 4,
        TIP_ITEMS_LIST = 5,
        TIP_BLUE_ITEM = 6,
        TIP_YELLOW_ITEM = 7,
        TIP_EYE_IN_THE_BOTTLE = 8,
        TIP_HAMMER = 9,
        TIP_EYE_ON_THE_SURFACE = 10,
        TIP_HINT = 11,
        TIP_INV_ITEM = 12,
        TIP_INV_ITEM_AFTER_SCENE = 13,
        TIP_NAVIGATION_AREA = 14,
        TIP_MGGORGON_SKIP = 15,
    };
    // The tip under which the scene still gets moves and presses.
    static constexpr int kNavigationAreaTip = TIP_NAVIGATION_AREA;
    static constexpr int kWindowWidth = 320;
    static constexpr int kWindowHeight = 160;

    static Tutorial* GetInstance();
    // Deletes the instance; the next GetInstance builds a new one.
    static void DeleteInstance();
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // Starts the named tip; a name that is not a tip starts nothing.
    void ShowTip(const std::wstring& name);
    void Update();
    void Draw(Jorl::Graphics* g);
    void MouseMove(int x, int y);
    // The right-button flag goes on to the scene with a press in the hole.
    void MouseDown(int x, int y, bool right);
    void MouseUp(int x, int y);
    // Within the highlight circle (never with no hole).
    bool IsInsideHole(int x, int y) const;

    // A tip is current (it is drawn).
    bool HasTip() const { return mTip != 0; }
    // The tip window is not hidden (it takes the pointer).
    bool IsWindowUp() const { return mWindowState != WINDOW_HIDDEN; }

    // The save's "tutorial" element, written while the tutorial is on or
    // its first question is up; and back.
    void Save(Jorl::XMLWriter& writer) const;
    void Load(const Jorl::XMLToken& start);
    // A newly selected player's tutorial: off, no tip.
    void Reset();

    bool mEnabled = false; // the player accepted the tutorial
    float mAlpha = 1.0f;
    int mTip = TIP_NONE;
    std::map<std::wstring, int> mTipNames;
    std::wstring mTipName; // empty when none
    int mPrevTip = TIP_NONE;
    int mWindowX = 0;
    int mWindowY = 0;
    int mWindowWidth = kWindowWidth;
    int mWindowHeight = kWindowHeight;
    std::unique_ptr<Jorl::DDImage> mEdgeH, mEdgeV, mCorner;
    std::wstring mText;
    std::wstring mTodoText;
    int mWindowState = WINDOW_HIDDEN;
    float mClock = 0;
    float mFadeTime = 0.5f;
    std::unique_ptr<Jorl::DDImage> mHoleImage, mArrowImage;
    bool mYesOver = false, mNoOver = false, mYesPressed = false, mNoPressed = false;
    // Normal, over, pressed.
    std::unique_ptr<Jorl::DDImage> mYesImages[3], mNoImages[3];
    // The answer buttons' corners relative to the window.
    int mYesX = 0, mYesY = 0, mNoX = 0, mNoY = 0;
    // The hole's centre and size on the canvas; -1 sizes for none.
    int mHoleX = 0, mHoleY = 0, mHoleWidth = -1, mHoleHeight = -1;
    // The arrow's point on the canvas and its turn in degrees.
    int mArrowX = 0, mArrowY = 0;
    float mArrowAngle = 0;
    // The window's texts, rendered on the tip's first draw.
    std::unique_ptr<Jorl::MemoryImage> mTextImage;

private:
    friend class Jorl::Singleton<Tutorial>;
    Tutorial();
    void LayOutTip();
    void RenderText();
    void DrawFrame(Jorl::Graphics* g);
    void StartFadeOut();
};
