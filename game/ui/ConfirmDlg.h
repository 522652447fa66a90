#pragma once
// A yes-or-no question over the whole canvas: OK and cancel buttons over
// the dialog picture and the question word-wrapped above them. Its creator
// adds it to the widget manager; a click on either button hides and
// disables it with the answer kept, and the creator, seeing it hidden on
// its next update, reads the answer and removes and deletes it.
#include "engine/widget/ButtonListener.h"
#include "engine/widget/Widget.h"

#include <memory>
#include <string>

namespace Jorl {
class ButtonWidget;
}

class ConfirmDlg : public Jorl::Widget, public Jorl::ButtonListener {
public:
    enum ButtonId { BUTTON_OK = 1, BUTTON_CANCEL = 2 };

    std::unique_ptr<Jorl::ButtonWidget> mOkButton;
    std::unique_ptr<Jorl::ButtonWidget> mCancelButton;
    Jorl::Image* mDialogImage = nullptr; // owned
    std::wstring mText;
    // OK was clicked.
    bool mAnswerOk = false;

    ~ConfirmDlg() override;

    void AddedToManager(Jorl::WidgetManager* manager) override;
    void RemovedFromManager(Jorl::WidgetManager* manager) override;
    void Draw(Jorl::Graphics* g) override;
    void ButtonClicked(int id) override;

protected:
    // textKey: the question's key in the text table.
    explicit ConfirmDlg(const wchar_t* textKey);

private:
    // Owned here: the buttons only refer to them.
    Jorl::Image* mOkImage = nullptr;
    Jorl::Image* mOkDisabledImage = nullptr;
    Jorl::Image* mCancelImage = nullptr;
};
