#pragma once
// What the game's dialogs share: a picture with OK and (mostly) cancel
// buttons of the toolkit over the whole canvas, so that the widget manager
// gives them every click while they are open. Their creator adds them to
// the widget manager; a click on a button hides and disables the dialog
// with the answer kept, and the creator, seeing it hidden on its next
// update, reads the answer and removes and deletes it.
#include "engine/widget/ButtonListener.h"
#include "engine/widget/Widget.h"

#include <memory>

namespace Jorl {
class ButtonWidget;
}

class GameDialog : public Jorl::Widget, public Jorl::ButtonListener {
public:
    enum ButtonId { BUTTON_OK = 1, BUTTON_CANCEL = 2 };

    std::unique_ptr<Jorl::ButtonWidget> mOkButton;
    std::unique_ptr<Jorl::ButtonWidget> mCancelButton; // may be missing
    Jorl::Image* mDialogImage = nullptr;               // owned
    // OK was clicked (and, where it makes something, that succeeded).
    bool mAnswerOk = false;

    ~GameDialog() override;

    // Adds the buttons as children, each moved to the start of the order.
    void AddedToManager(Jorl::WidgetManager* manager) override;
    void RemovedFromManager(Jorl::WidgetManager* manager) override;

protected:
    GameDialog(const char* dialogImagePath, bool withCancel, int okX);
    // Directly, without the toolkit's notices: the creator takes it down.
    void Close();

private:
    // Owned here: the buttons only refer to them.
    Jorl::Image* mOkImage = nullptr;
    Jorl::Image* mOkDisabledImage = nullptr;
    Jorl::Image* mCancelImage = nullptr;
};
