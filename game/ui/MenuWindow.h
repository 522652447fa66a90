#pragma once
// What the options, in-game, credits and profiles windows share: the half-
// second fade in and out, the framed panel over a darkened canvas with its
// title, header and close cross, and a row of image buttons. The controller
// owns the windows, updates and draws them while they are open and hands
// them its input; a window takes clicks, button-ups and hover only while it
// is fully shown.
#include "engine/util/Geometry.h"
#include "engine/widget/Widget.h"
#include "game/ui/MenuWindowState.h"
#include "game/ui/SharedPictures.h"

#include <string>
#include <vector>

class ImageButton;

class MenuWindow : public Jorl::Widget {
public:
    MenuWindowState mState = MENU_HIDDEN;
    float mTimer = 0;
    float mFadeTime = 0.5f;
    bool mCloseHovered = false;
    // Shared with the other windows (mPictures); any may be missing, and is
    // then skipped.
    Jorl::Image* mCorner = nullptr;
    Jorl::Image* mEdgeH = nullptr;
    Jorl::Image* mEdgeV = nullptr;
    Jorl::Image* mCross = nullptr;
    Jorl::Image* mCrossHovered = nullptr;
    Jorl::Image* mTitleBar = nullptr;
    Jorl::Image* mHeader = nullptr;
    Jorl::Image* mTitle = nullptr;
    Jorl::Rect mFrame;
    std::vector<ImageButton*> mButtons; // owned
    // The id of mButtons[0]; ids count up from it.
    int mFirstButtonId = 0;

    MenuWindow(const char* titlePath, const Jorl::Rect& frame);
    ~MenuWindow() override;

    bool IsHidden() const { return mState == MENU_HIDDEN; }
    bool IsShown() const { return mState == MENU_SHOWN; }
    // The fade, one 10 ms step.
    void Update() override;
    void StartFadeIn();
    void StartFadeOut();
    // 0..255: the fade's share of every part of the window's drawing.
    int Alpha() const;
    ImageButton* Button(int id) const;

    // An image of the caller's own, to draw into or delete.
    static Jorl::Image* LoadImage(const std::string& path);

protected:
    // Pictures the windows show alike come from the shared table: the
    // frame, and the options and in-game menus' whole body, are decoded once.
    SharedPictures mPictures;

    // The darkened canvas, the panel, the centre tile when given, the
    // edges, the close cross, the title, the header and the title bar.
    void DrawFrame(Jorl::Graphics* g, Jorl::Image* centreTile = nullptr);
    // The first count buttons (all with -1) at the window's alpha.
    void DrawButtons(Jorl::Graphics* g, int count = -1);
    void SetCloseHover(int x, int y);
    // The close cross is hovered or the point lies outside the frame.
    bool ClosesAt(int x, int y) const;
    // Every button that is neither disabled nor hidden and holds the point
    // becomes pressed.
    void PressButtonsAt(int x, int y);
    // The same for one button.
    static void PressButtonAt(ImageButton& button, int x, int y);
    ImageButton* AddButton(const std::wstring& imageBase, int x, int y, int width, int height);
};
