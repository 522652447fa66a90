#pragma once
// The body the options window and the in-game menu share: a sound and a
// music volume slider, a full-screen/window switch and a custom-cursors
// switch, each switch a pair of buttons in one place of which only the one
// that changes the current setting shows. Buttons act when the mouse button
// goes up after a press on them, wherever the pointer then is.
//
// A slider applies the volume at every step of a drag; the player list,
// which keeps the volumes, is written once, when the mouse button goes up.
#include "game/ui/MenuWindow.h"

#include <string>

class SettingsMenu : public MenuWindow {
public:
    // Shared, as the frame's.
    Jorl::Image* mScreenNote = nullptr;
    Jorl::Image* mBarHovered = nullptr;
    Jorl::Image* mBarFilled = nullptr;
    Jorl::Image* mBarEmpty = nullptr;
    Jorl::Image* mKnob = nullptr;
    float mSoundValue = 0; // 0..1
    float mMusicValue = 0; // 0..1
    int mSliderX = 280;
    int mSoundSliderY = 180;
    int mMusicSliderY = 280;
    // The pointer is over the slider, or it was just set.
    bool mSoundSliderHot = false;
    bool mMusicSliderHot = false;
    std::wstring mSoundLabel;
    std::wstring mMusicLabel;
    std::wstring mAppearanceLabel;
    std::wstring mCursorsLabel;
    // Set only while a drag is being handled: a drag moves the sliders only.
    bool mDragging = false;
    // A slider changed the player's volumes since the list was written.
    bool mVolumesUnsaved = false;

    ~SettingsMenu() override;

    // Opens the window with the application's volumes, screen mode and
    // cursor setting.
    void Show();
    // The fade, and the screen switch kept to the mode the window is in:
    // the mode also changes by the keyboard while the window is open.
    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;
    // A press: closes on the cross or outside the frame, presses buttons,
    // sets the sliders.
    void HandleClick(int x, int y);
    virtual void OnButton(int id);
    // The sliders' values become the application's volumes and the current
    // player's.
    void ApplyMenuVolumes();

    // The ids of the two switches' buttons.
    int FullScreenId() const { return mSwitchId; }
    int WindowId() const { return mSwitchId + 1; }
    int CursorsOnId() const { return mSwitchId + 2; }
    int CursorsOffId() const { return mSwitchId + 3; }

protected:
    // The switch buttons get the ids from switchId on; the window's own
    // buttons, made by the derived class before, take the ids below it.
    SettingsMenu();
    void AddSwitches(int switchId);

private:
    // The value a press at x sets, or -1 when the point misses the slider
    // at sliderY (a bar too narrow for a track has no hit).
    float SliderValueAt(int x, int y, int sliderY) const;
    // Shows the switch to the mode the application is not in.
    void ShowScreenSwitch(bool windowed);
    void WritePlayerList();

    int mSwitchId = 0;
};
