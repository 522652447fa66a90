#pragma once
// The new-player dialog: a name field over the dialog picture, OK and (but
// on a first run) cancel. OK or Enter creates the player and makes it
// current; a name already taken disables OK and shows why, and Enter then
// closes the dialog without creating anybody. Like the confirmations it
// hides itself when answered and its creator takes it down.
//
// Names refuse space, ASCII punctuation and control characters, and an
// unpaired half of a surrogate pair; every other character is kept.
#include "engine/widget/ButtonListener.h"
#include "engine/widget/EditListener.h"
#include "engine/widget/Widget.h"

#include <memory>
#include <string>

namespace Jorl {
class ButtonWidget;
class EditWidget;
} // namespace Jorl

class ProfileCreate : public Jorl::Widget, public Jorl::EditListener, public Jorl::ButtonListener {
public:
    enum WidgetId { NAME_FIELD = 0, BUTTON_OK = 1, BUTTON_CANCEL = 2 };
    static constexpr int kMaxNameLength = 12;

    Jorl::Image* mDialogImage = nullptr; // owned
    std::unique_ptr<Jorl::EditWidget> mNameField;
    std::unique_ptr<Jorl::ButtonWidget> mOkButton;
    // None on a first run: a player must be made.
    std::unique_ptr<Jorl::ButtonWidget> mCancelButton;
    // A new player was created and made current.
    bool mAnswerOk = false;
    std::wstring mDuplicateText;

    ProfileCreate();
    ~ProfileCreate() override;

    void AddedToManager(Jorl::WidgetManager* manager) override;
    void RemovedFromManager(Jorl::WidgetManager* manager) override;
    // OK is disabled exactly while the typed name is taken.
    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void GotFocus() override;

    void TextEntered(int id, const std::wstring& text) override;
    bool AllowChar(int id, uint16_t character) override;
    bool AllowText(int id, const std::wstring& text) override;
    void ButtonClicked(int id) override;

    // The name rule alone, for one UTF-16 unit.
    static bool IsNameCharacter(uint16_t character);

private:
    Jorl::Image* mOkImage = nullptr;         // owned; the buttons refer to them
    Jorl::Image* mOkDisabledImage = nullptr; // owned
    Jorl::Image* mCancelImage = nullptr;     // owned
    // The last unit let in was the first half of a surrogate pair.
    bool mHighSurrogatePending = false;
};
