/*
 * Runs the settings panel shared by the options window and the in-game menu. The constructor loads
 * the slider pictures and labels. A derived class then calls AddSwitches after adding its own
 * buttons, and Show matches the sliders and switches to the application each time the panel opens.
 * Presses and drags reach the sliders through HandleClick, which applies volumes at once through
 * ApplyMenuVolumes. MouseUpAt runs OnButton for the pressed button and writes the player list when
 * volumes are pending. Draw clips the filled bar at each value and centres a knob there.
 */
#include "game/ui/SettingsMenu.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>

namespace {

// The track leaves this much of the bar at each end for the knob.
constexpr int kTrackMargin = 63;

} // namespace

// The pictures come from the window's shared set and are not deleted here. A file that cannot be
// read leaves its pointer null, which Draw and SliderValueAt check before use.
SettingsMenu::SettingsMenu() : MenuWindow("data/menu/options/options_title", Jorl::Rect(241, 100, 542, 475))
{
    mScreenNote = mPictures.Get("data/menu/options/800x600_msg");
    mBarHovered = mPictures.Get("data/menu/options/bar_a");
    mBarFilled = mPictures.Get("data/menu/options/bar_n");
    mBarEmpty = mPictures.Get("data/menu/options/bar_e");
    mKnob = mPictures.Get("data/menu/options/bar_slider");
    if (Jorl::gApp) {
        // Without an application both values stay 0 until Show or a slider sets them.
        mSoundValue = float(Jorl::gApp->GetSfxVolume());
        mMusicValue = float(Jorl::gApp->GetMusicVolume());
    }
    if (gTextTable) {
        mSoundLabel = GetText(L"MENU_OPTIONS_SOUND");
        mMusicLabel = GetText(L"MENU_OPTIONS_MUSIC");
        mAppearanceLabel = GetText(L"MENU_OPTIONS_APPEARANCE");
        mCursorsLabel = GetText(L"MENU_OPTIONS_CURSORS");
    }
}

SettingsMenu::~SettingsMenu() = default;

void SettingsMenu::AddSwitches(int switchId)
{
    // The Id accessors assume these four follow in this order: full screen, window, cursors on,
    // cursors off. Each pair shares one position because only one button of a pair is shown.
    mSwitchId = switchId;
    AddButton(L"data/menu/options/fullscreen", 403, 380, 204, 50);
    AddButton(L"data/menu/options/window", 403, 380, 204, 50);
    AddButton(L"data/menu/options/cursors_on", 403, 470, 204, 50);
    AddButton(L"data/menu/options/cursors_off", 403, 470, 204, 50);
}

void SettingsMenu::Show()
{
    StartFadeIn();
    Jorl::JorlAppBase* app = Jorl::gApp;
    if (app) {
        // The volumes are read again here, so the sliders match whatever the application holds
        // when the panel opens, not what it held at construction.
        mSoundValue = float(app->GetSfxVolume());
        mMusicValue = float(app->GetMusicVolume());
    }
    // Each pair shows the button that changes the current setting.
    const bool windowed = app ? app->mWindowed : true;
    const bool customCursors = app && app->mCustomCursors;
    ShowScreenSwitch(windowed);
    Button(CursorsOnId())->mState = customCursors ? ImageButton::STATE_HIDDEN : ImageButton::STATE_NORMAL;
    Button(CursorsOffId())->mState = customCursors ? ImageButton::STATE_NORMAL : ImageButton::STATE_HIDDEN;
}

void SettingsMenu::ShowScreenSwitch(bool windowed)
{
    // Windowed shows the full-screen button and hides the window button; full screen does the
    // reverse.
    Button(FullScreenId())->mState = windowed ? ImageButton::STATE_NORMAL : ImageButton::STATE_HIDDEN;
    Button(WindowId())->mState = windowed ? ImageButton::STATE_HIDDEN : ImageButton::STATE_NORMAL;
}

void SettingsMenu::Update()
{
    MenuWindow::Update();
    if (!Jorl::gApp)
        return;
    // Only when the wrong one shows, so the shown one keeps its hover.
    const bool windowed = Jorl::gApp->mWindowed;
    // The stale button is the one that would switch to the mode already in use. It is left alone
    // while held down, so a release still reaches OnButton through MouseUpAt.
    ImageButton* stale = Button(windowed ? WindowId() : FullScreenId());
    if (stale->mState != ImageButton::STATE_HIDDEN && stale->mState != ImageButton::STATE_PRESSED)
        ShowScreenSwitch(windowed);
}

float SettingsMenu::SliderValueAt(int x, int y, int sliderY) const
{
    // A missing bar picture, or a bar no wider than both margins, gives no hit, so the slider
    // cannot be set.
    if (!mBarEmpty)
        return -1.0f;
    const int width = mBarEmpty->GetWidth();
    const int track = width - 2 * kTrackMargin;
    if (track <= 0)
        return -1.0f;
    // The bounds are strict, so a press on the bar's outer edge pixels misses.
    if (!(x > mSliderX && x < mSliderX + width && y > sliderY && y < sliderY + mBarEmpty->GetHeight()))
        return -1.0f;
    // Presses in either margin clamp to 0 or 1. Example: a bar 300 wide gives a track of 174, and
    // a press 150 pixels right of mSliderX gives (150 - 63) / 174 = 0.5.
    return std::clamp(float(x - kTrackMargin - mSliderX) / float(track), 0.0f, 1.0f);
}

void SettingsMenu::HandleClick(int x, int y)
{
    if (!IsShown())
        return;
    // The close test and the buttons are skipped during a drag, so dragging off a slider neither
    // closes the window nor presses a button.
    if (!mDragging) {
        // PressButtonsAt still runs after the fade-out starts, so one press can both close the
        // window and press a button under the pointer.
        if (ClosesAt(x, y))
            StartFadeOut();
        PressButtonsAt(x, y);
    }
    // Both sliders are tested, and each hit pushes the volumes to the application and the profile
    // straight away. Each hit also sets the slider hot, so the hover bar draws while dragging.
    const float sound = SliderValueAt(x, y, mSoundSliderY);
    if (sound >= 0.0f) {
        mSoundSliderHot = true;
        mSoundValue = sound;
        ApplyMenuVolumes();
    }
    const float music = SliderValueAt(x, y, mMusicSliderY);
    if (music >= 0.0f) {
        mMusicSliderHot = true;
        mMusicValue = music;
        ApplyMenuVolumes();
    }
}

void SettingsMenu::MouseDrag(int x, int y)
{
    // The flag brackets only this call, so HandleClick treats the drag step as a slider move and
    // later presses act normally.
    mDragging = true;
    HandleClick(x, y);
    mDragging = false;
}

void SettingsMenu::MouseMove(int x, int y)
{
    if (!IsShown())
        return;
    SetCloseHover(x, y);
    for (ImageButton* button : mButtons)
        button->MouseMove(x, y);
    // Hotness follows the pointer on each move, so it clears once the pointer leaves the bar.
    mSoundSliderHot = SliderValueAt(x, y, mSoundSliderY) >= 0.0f;
    mMusicSliderHot = SliderValueAt(x, y, mMusicSliderY) >= 0.0f;
}

void SettingsMenu::MouseUpAt(int x, int y)
{
    if (IsShown()) {
        // Only the first pressed button acts, because of the break. Its id is its index plus
        // mFirstButtonId, which puts the switch buttons at FullScreenId onward.
        for (size_t i = 0; i < mButtons.size(); ++i) {
            ImageButton* button = mButtons[i];
            if (button->mState != ImageButton::STATE_PRESSED)
                continue;
            // OnButton may hide this very button, which the check after it sees.
            OnButton(int(i) + mFirstButtonId);
            // A button its own action hid stays hidden.
            if (button->mState == ImageButton::STATE_PRESSED)
                button->mState = button->Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
            break;
        }
        // The player hears the new effect volume.
        if (mSoundSliderHot)
            SoundBank::GetInstance()->PlaySound(L"options_volume_test", 1.0f, 0.0f, false);
    }
    // This check sits outside IsShown, so volumes set by a drag are still written if the window
    // was hidden before the release.
    if (mVolumesUnsaved)
        WritePlayerList();
}

void SettingsMenu::ApplyMenuVolumes()
{
    if (Jorl::gApp) {
        Jorl::gApp->SetSfxVolume(mSoundValue);
        Jorl::gApp->SetMusicVolume(mMusicValue);
    }
    // Each value is stored as a whole percentage, truncated. Example: 0.5 gives 50, and 0.999
    // gives 99.
    ProfileManager::GetInstance()->SetVolumes(int(mSoundValue * 100.0f), int(mMusicValue * 100.0f));
    mVolumesUnsaved = true;
}

void SettingsMenu::WritePlayerList()
{
    // The flag is cleared before writing, so a failed save is not tried again on the next release.
    mVolumesUnsaved = false;
    ProfileManager::GetInstance()->SaveProfileList(false);
}

void SettingsMenu::OnButton(int id)
{
    Jorl::JorlAppBase* app = Jorl::gApp;
    ProfileManager* profiles = ProfileManager::GetInstance();
    // The button's id decides the new mode. WindowId asks for windowed, FullScreenId for full
    // screen, and the switch is redrawn before the application changes.
    if (id == FullScreenId() || id == WindowId()) {
        const bool windowed = id == WindowId();
        ShowScreenSwitch(windowed);
        if (app)
            app->SwitchScreenMode(windowed, true, false);
    } else if (id == CursorsOnId() || id == CursorsOffId()) {
        const bool on = id == CursorsOnId();
        if (app)
            app->EnableCustomCursors(on);
        // With custom cursors the pointer picture becomes current and the
        // system cursor goes; without, the system arrow returns.
        SetCursorType(CURSOR_POINTER);
        // The cursor choice is stored in the profile as well as applied, so the list written below
        // carries it.
        profiles->SetCustomCursors(on);
        Button(CursorsOnId())->mState = on ? ImageButton::STATE_HIDDEN : ImageButton::STATE_NORMAL;
        Button(CursorsOffId())->mState = on ? ImageButton::STATE_NORMAL : ImageButton::STATE_HIDDEN;
    } else {
        // Any other id, such as a derived window's own button, writes nothing here.
        return;
    }
    // The list keeps the screen mode and each player's cursor setting.
    WritePlayerList();
}

void SettingsMenu::Draw(Jorl::Graphics* g)
{
    // The window's fade alpha tints everything below, so bars, labels and knobs fade with the
    // frame.
    const int a = Alpha();
    // The in-game menu is drawn while hidden too; at alpha 0 nothing shows.
    if (a == 0)
        return;
    DrawFrame(g);
    DrawButtons(g);

    g->SetColor(Jorl::Color(255, 255, 255, a));
    g->SetTintImages(true);
    if (mBarEmpty) {
        g->DrawImage(mBarEmpty, mSliderX, mSoundSliderY);
        g->DrawImage(mBarEmpty, mSliderX, mMusicSliderY);
        // Labels are only written when the empty bar picture exists, since its width sets their
        // span. The colour returns to white afterwards for the bar images.
        if (gMediumFont) {
            const int width = mBarEmpty->GetWidth();
            const int half = gMediumFont->GetHeight() / 2;
            g->SetColor(Jorl::Color(203, 247, 255, a));
            g->SetFont(gMediumFont);
            g->WriteString(mSoundLabel, mSliderX, mSoundSliderY + half, width, 0);
            g->WriteString(mMusicLabel, mSliderX, mMusicSliderY + half, width, 0);
            g->WriteString(mAppearanceLabel, mSliderX, 370, width, 0);
            g->WriteString(mCursorsLabel, mSliderX, 460, width, 0);
            g->SetColor(Jorl::Color(255, 255, 255, a));
        }
    }

    // A bar too narrow for a track shows no fill and no knob.
    const int track = mBarFilled ? mBarFilled->GetWidth() - 2 * kTrackMargin : 0;
    if (mBarFilled && mBarHovered && track > 0) {
        const int barHeight = mBarFilled->GetHeight();
        // The knob's x is its offset from the bar's left edge. Example: a track of 174 and a value
        // of 0.5 give int(87) + 63 = 150. Clipping to that width shows the filled bar only up to
        // the knob.
        const int ks = int(float(track) * mSoundValue) + kTrackMargin;
        const int km = int(float(track) * mMusicValue) + kTrackMargin;
        g->SetClipRect(mSliderX, mSoundSliderY, ks, barHeight);
        g->DrawImage(mBarFilled, mSliderX, mSoundSliderY);
        if (mSoundSliderHot)
            g->DrawImage(mBarHovered, mSliderX, mSoundSliderY);
        g->SetClipRect(mSliderX, mMusicSliderY, km, barHeight);
        g->DrawImage(mBarFilled, mSliderX, mMusicSliderY);
        if (mMusicSliderHot)
            g->DrawImage(mBarHovered, mSliderX, mMusicSliderY);
        // The clip is reset to the whole screen, falling back to 1024×768 without an application.
        g->SetClipRect(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
        if (mKnob) {
            // Each knob is centred on its value's x and on the bar's vertical middle.
            const int kw = mKnob->GetWidth() / 2, kh = mKnob->GetHeight() / 2;
            g->DrawImage(mKnob, mSliderX + ks - kw, mSoundSliderY + barHeight / 2 - kh);
            g->DrawImage(mKnob, mSliderX + km - kw, mMusicSliderY + barHeight / 2 - kh);
        }
    }

    if (mScreenNote)
        g->DrawImage(mScreenNote, mFrame.mX + mFrame.mWidth / 2 - mScreenNote->GetWidth() / 2, 420);
    g->SetTintImages(false);
}
