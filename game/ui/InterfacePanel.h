#pragma once
// The heads-up panel along the bottom of the canvas while a scene is played.
// It slides between a lowered rest, where only its top edge shows, and a
// raised position; it carries the inventory or, in scenes with a clue list,
// the clue list behind two tabs, and the menu, diary, hint, mini-game help
// and inventory scroll buttons. Two wheels turn as it slides, the hint jar
// smokes as the hint recharges, and the diary button flashes and sparks
// after a new diary page.
//
// A process-wide singleton the game never deletes. The current scene
// updates and draws it, hands it the pointer and chooses its tab mode; the
// scene draws the inventory or the clue list over it. It reaches the scene
// through the overlay stage the scene engine registers.
#include <memory>
#include <vector>

namespace Jorl {
template <class T>
class Singleton;
class DDImage;
class Graphics;
} // namespace Jorl

class ImageButton;

class InterfacePanel {
public:
    enum SlideState { SLIDE_LOWERED = 0, SLIDE_RAISING = 1, SLIDE_RAISED = 2, SLIDE_LOWERING = 3 };
    enum TabMode { TABS_NONE = 0, TAB_INVENTORY = 1, TAB_CLUES = 2 };
    enum Button {
        BUTTON_INVENTORY_TAB = 0,
        BUTTON_CLUES_TAB = 1,
        BUTTON_MENU = 2,
        BUTTON_DIARY = 3,
        BUTTON_HINT = 4,
        BUTTON_HELP = 5,
        BUTTON_SCROLL_FIRST = 6, // towards the first slot
        BUTTON_SCROLL_LAST = 7,  // towards the last slot
        BUTTON_COUNT = 8,
    };
    // The artwork, in the order it is loaded.
    enum Picture {
        PICTURE_PANEL = 0,
        PICTURE_TOOLS,
        PICTURE_TOOLS_LIT,
        PICTURE_LEFT,
        PICTURE_JAR,
        PICTURE_JAR_TOP,
        PICTURE_JAR_SHADOW,
        PICTURE_RIGHT,
        PICTURE_RIGHT_TOP,
        PICTURE_WHEEL_TOP,
        PICTURE_WHEEL_LEFT,
        PICTURE_WHEEL_RIGHT,
        PICTURE_WHEEL_SHADOW,
        PICTURE_SMOKE,
        PICTURE_COUNT,
    };

    struct SmokePuff {
        float mX, mY, mAge, mLifetime;
    };
    struct Spark {
        float mSpeed, mX, mY, mLife;
    };

    static InterfacePanel* GetInstance();
    // The game keeps the panel to the end; a test's panel goes with the
    // application its pictures belong to.
    static void DeleteInstance();
    ~InterfacePanel();
    InterfacePanel(const InterfacePanel&) = delete;
    InterfacePanel& operator=(const InterfacePanel&) = delete;

    // One 10 ms step.
    void Update();
    void Draw(Jorl::Graphics* g);
    // Runs a button's action; silent only keeps the tab sound back.
    void OnButton(int index, bool silent);
    void Raise();
    void Lower();
    // The inventory tab, silently, and up.
    void ShowInventory();
    // The scroll arrows from the inventory's slots and offset.
    void UpdateScrollButtons();
    // The endings show no panel: it neither updates nor draws then, and
    // ignores the pointer.
    bool IsHiddenForLevel() const;
    void SetButtonState(int index, int state);
    // The point is the panel's (its picture or a button), or the diary or
    // the guide is up: the scene keeps its objects out of the click.
    bool CapturesPoint(int x, int y) const;
    // Per pixel of the panel picture, which hangs 55 pixels above the top edge.
    bool IsOverPanel(int x, int y) const;
    // Hidden tabs count; the scroll arrows do not on the clues tab.
    bool IsOverButton(int x, int y) const;
    // Over the tabs that show, or the inventory's title without tabs: they
    // stand on the panel's top edge, over the clear top of its picture.
    bool IsOverTabs(int x, int y) const;
    bool IsInventoryTab() const { return mTabMode == TABS_NONE || mTabMode == TAB_INVENTORY; }
    // Buttons act when pressed.
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

    float mWidth = 758;
    float mHeight = 151;
    float mX = 133;
    float mRaisedY = 674;
    float mLoweredY = 762;
    float mY = 762; // the top edge
    float mSlideTimer = 0;
    float mRaiseTime = 0.25f;
    float mLowerTime = 0.2f;
    int mSlideState = SLIDE_LOWERED;
    int mTabMode = TABS_NONE;
    std::vector<std::unique_ptr<ImageButton>> mButtons; // by Button
    std::vector<std::unique_ptr<Jorl::DDImage>> mImages; // by Picture; null where unreadable
    float mHintCharge = 0; // 0..1
    // Seconds since the diary button began to flash; below 0 when it does not.
    float mDiaryFlash = -1.0f;
    std::unique_ptr<Jorl::DDImage> mSidePiece; // in place of the jar while a mini-game is open
    std::vector<SmokePuff> mSmoke;
    std::vector<Spark> mSparks;
    float mSparkTimer = 1.0f;
    std::unique_ptr<Jorl::DDImage> mSparkImage;

private:
    friend class Jorl::Singleton<InterfacePanel>;
    InterfacePanel();
    // The pointer is the diary's or the guide's.
    static bool OverlayUp();
    // Whether the pointer walks give the button its turn: missing buttons,
    // the tabs without tabs and the arrows on the clues tab sit out.
    bool TakesPointer(int index) const;
    bool IsMiniGameOpen() const;
    void ShowGameMenu();
    void UseHint();
    void PlaceSlidingButtons();
    void DrawButtons(Jorl::Graphics* g);
    void DrawPicture(Jorl::Graphics* g, int picture, int x, int y);
};
