#pragma once
// The profiles menu: the players as a list of lines, and new, delete and
// select. Its buttons act when pressed; a press on a line selects it. New
// and delete open their dialogs above the controller, which the menu takes
// down again on the update after they were answered. On a first run the
// lines are hidden and the new-player dialog opens with the menu.
#include "game/ui/MenuWindow.h"

#include <utility>
#include <vector>

class DelProfDlg;
class PlayerGoneDlg;
class ProfileCreate;

class ProfilesMenu : public MenuWindow {
public:
    enum ButtonId { BUTTON_NEW = 0, BUTTON_DELETE, BUTTON_SELECT, FIRST_PLAYER_LINE };
    // The lines end above the fixed buttons.
    static constexpr int kMaxPlayers = 9;

    Jorl::Image* mCentreTile = nullptr; // owned
    Jorl::Image* mHighlight = nullptr;  // owned
    Jorl::Image* mDot = nullptr;        // owned
    // The selected player line (button id - 3).
    int mSelected = 0;
    ProfileCreate* mCreateDialog = nullptr; // while open; in the widget manager
    DelProfDlg* mDeleteDialog = nullptr;    // while open; in the widget manager
    // While open, in the widget manager: the player chosen to play or to
    // delete is no longer on the list on disk.
    PlayerGoneDlg* mGoneDialog = nullptr;
    // The select button was used since the menu opened.
    bool mPlayerChosen = false;

    ProfilesMenu();
    ~ProfilesMenu() override;

    // Opens the menu on the players the profile manager holds.
    void Open();
    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseUpAt(int x, int y) override;
    void HandleClick(int x, int y);
    void OnButton(int id);
    // One line per player; new and delete enabled as the count allows. Not
    // before the menu first opens: until then it holds no player line.
    void RefreshList();

private:
    void TakeDownCreateDialog();
    void TakeDownDeleteDialog();
    // The player chosen is gone from the list on disk: the lines show the
    // players it names now, and the notice says so.
    void TellPlayerGone();
    void TakeDownGoneDialog();
    int PlayerLineCount() const { return int(mButtons.size()) - FIRST_PLAYER_LINE; }
    // The name on the selected line, as the player sees it: the list held
    // may have been read again since the lines were made.
    std::wstring SelectedName() const;
    // The player lines [first, last) whose drawing can reach the context's
    // clip.
    std::pair<int, int> LinesInClip(const Jorl::Graphics& g) const;
    int DotTop(int lineTop, int lineHeight) const;
    // The player lines [first, last) that can hold the point.
    std::pair<int, int> LinesAt(int y) const;
    // The buttons the pointer's event at the point goes to, in order: the
    // fixed buttons, the lit lines and the lines at the point. The other
    // lines are normal and away from the point, and stay so: an event
    // costs the same for a list of any length.
    std::vector<size_t> ButtonsForPointer(int y) const;
    // Notes which of those buttons' lines are lit after the event.
    void KeepLit(const std::vector<size_t>& buttons);

    // The player lines (by button index, in order) that may be other than
    // normal: hovered or pressed.
    std::vector<size_t> mLitLines;
};
