#pragma once
// The title screen: a painted background brought to life by drifting
// drops, pulsing lights, two fires and lightning with thunder; the logo;
// five buttons that act when pressed; the current player's name on a
// tilted sign; and the version in a corner. The controller shows, updates,
// draws and feeds it. Its start button fades to black and hands over to
// the intro or the game.
#include "engine/widget/Widget.h"

#include <string>
#include <vector>

class ExitDlg;
class ImageButton;

// One drifting drop: born in place over 1 s, then flying upward.
struct MenuParticle {
    float mX = 0;
    float mY = 0;
    float mSpeed = 0; // pixels per update, upward
    float mScale = 1;
    float mAge = 0;      // seconds
    float mLife = 5.0f;  // seconds
    float mBirthAge = 1.0f;
};

class MainMenu : public Jorl::Widget {
public:
    enum ButtonId { BUTTON_START = 0, BUTTON_OPTIONS, BUTTON_CREDITS, BUTTON_QUIT, BUTTON_CHANGE_PLAYER };
    enum Picture {
        PIC_LOGO = 0, PIC_LOGO_ADD, PIC_ADD2, PIC_CHAIN_ADD, PIC_FIRE_ANIM, PIC_FIRE_ADD, PIC_FIRE_ADD2,
        PIC_LIGHT, PIC_MIST, PIC_LIGHTNING_ADD1, PIC_LIGHTNING_ADD2, PIC_LIGHTNING_ADD3, PIC_LIGHTNING_ADD4,
        PIC_RING_ADD, PIC_SHADOW, PIC_SHADOW3, PIC_SKULL_ADD, PIC_DROP_FLY, PIC_DROP_BORN, PIC_LIGHT2,
        PIC_SHADOW1, PICTURE_COUNT
    };

    std::vector<ImageButton*> mButtons; // owned; index = id
    bool mShown = false;
    bool mStartFadeRunning = false;
    float mFadeTime = 0.6f;
    float mAppearTimer = -1.0f; // -1 idle; fade in from black from 0
    float mStartTimer = -1.0f;  // -1 idle; fade out to black from 0
    Jorl::Image* mBackground = nullptr;     // owned; without its alpha file
    Jorl::Image* mBackgroundOver = nullptr; // owned; with it
    std::vector<Jorl::Image*> mPictures;    // owned; PICTURE_COUNT entries, any may be null
    Jorl::Image* mPlayerNameImage = nullptr; // owned; rebuilt on the draw after it was dropped
    std::wstring mNameTextBefore;
    std::wstring mNameTextAfter;
    std::wstring mChangeText;
    std::vector<MenuParticle> mParticles;
    float mFireClock = 0;
    float mLightClock1 = 0;
    float mLightClock2 = 0;
    int mLightAlpha1 = 0;
    int mLightAlpha2 = 0;
    float mLightningClock[3] = {0, 0, 0};
    bool mLightning[3] = {false, false, false};
    int mLogoOffset = 0;
    // The quit confirmation while it is open; added to the widget manager.
    ExitDlg* mExitDialog = nullptr;

    MainMenu();
    ~MainMenu() override;

    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int x, int y) override;

    // Shows the menu, fading in from black.
    void Show();
    // Presses every enabled, visible button under the point; each pressed
    // button acts at once.
    void HandleClick(int x, int y);
    void OnButton(int id);
    void InvalidatePlayerName();

    // Draws from rand: new drops rise from the bottom; spread ones (the
    // first twenty) may start anywhere up the screen.
    static MenuParticle CreateParticle(bool spread);
    static void DrawParticle(Jorl::Image* born, const MenuParticle& p, Jorl::Graphics* g, Jorl::Image* flying);

private:
    void BuildPlayerNameImage(Jorl::Graphics* g);
};
