/*
 * Builds the shared dialog: a full 1024 x 768 widget that owns its picture, its OK and optional
 * cancel buttons and their images. It attaches the buttons as children only while it sits in a
 * widget manager, and it hides itself through Close without leaving the manager.
 */
#include "game/ui/GameDialog.h"

#include "engine/image/Image.h"
#include "engine/widget/ButtonWidget.h"
#include "game/ui/MenuWindow.h"

namespace {

// Sized to its normal picture; the disabled one shows while disabled.
std::unique_ptr<Jorl::ButtonWidget> MakeButton(int id, Jorl::ButtonListener* listener, Jorl::Image* normal,
                                               Jorl::Image* disabled, int x, int y)
{
    auto button = std::make_unique<Jorl::ButtonWidget>(id, listener);
    button->mButtonImage = normal;
    button->mDisabledImage = disabled;
    // A missing picture gives a 0 x 0 button.
    button->Resize(x, y, normal ? normal->GetWidth() : 0, normal ? normal->GetHeight() : 0);
    return button;
}

} // namespace

GameDialog::GameDialog(const char* dialogImagePath, bool withCancel, int okX)
{
    Resize(0, 0, 1024, 768);
    mOkImage = MenuWindow::LoadImage("data/menu/profiles/ok_n");
    mOkDisabledImage = MenuWindow::LoadImage("data/menu/profiles/ok_d");
    mOkButton = MakeButton(BUTTON_OK, this, mOkImage, mOkDisabledImage, okX, 364);
    if (withCancel) {
        mCancelImage = MenuWindow::LoadImage("data/menu/profiles/cancel_n");
        // Unlike OK, cancel gets no disabled picture.
        mCancelButton = MakeButton(BUTTON_CANCEL, this, mCancelImage, nullptr, 360, 364);
    }
    mDialogImage = MenuWindow::LoadImage(dialogImagePath);
}

GameDialog::~GameDialog()
{
    // The children (only ours) are deleted with the members below.
    RemoveAllWidgets(false, true);
    // The buttons go before the images they point to.
    mOkButton.reset();
    mCancelButton.reset();
    for (Jorl::Image* image : {mDialogImage, mOkImage, mOkDisabledImage, mCancelImage})
        delete image;
}

void GameDialog::AddedToManager(Jorl::WidgetManager* manager)
{
    // The base call comes first here and last in RemovedFromManager, so the buttons are children
    // only while the dialog is managed.
    Jorl::Widget::AddedToManager(manager);
    for (Jorl::ButtonWidget* button : {mOkButton.get(), mCancelButton.get()}) {
        if (!button)
            continue;
        AddWidget(button);
        SendToBack(button);
    }
}

void GameDialog::RemovedFromManager(Jorl::WidgetManager* manager)
{
    RemoveWidget(mOkButton.get());
    if (mCancelButton)
        RemoveWidget(mCancelButton.get());
    Jorl::Widget::RemovedFromManager(manager);
}

void GameDialog::Close()
{
    mVisible = false;
    mDisabled = true;
}
