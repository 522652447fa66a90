#pragma once
// Receives a dialog's button events: (dialog id, button id).

namespace Jorl {

class DialogListener {
public:
    virtual void DialogButtonPressed(int dialogId, int buttonId)
    {
        (void)dialogId;
        (void)buttonId;
    }
    virtual void DialogButtonClicked(int dialogId, int buttonId)
    {
        (void)dialogId;
        (void)buttonId;
    }

protected:
    ~DialogListener() = default;
};

} // namespace Jorl
