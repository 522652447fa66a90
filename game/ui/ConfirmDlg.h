#pragma once
// A yes-or-no question: OK and cancel over the dialog picture and the
// question word-wrapped above them.
#include "game/ui/GameDialog.h"

#include <string>

class ConfirmDlg : public GameDialog {
public:
    std::wstring mText;

    void Draw(Jorl::Graphics* g) override;
    void ButtonClicked(int id) override;

protected:
    // textKey: the question's key in the text table.
    explicit ConfirmDlg(const wchar_t* textKey);
};
