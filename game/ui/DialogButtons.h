#pragma once
// The toolkit buttons of the game's dialogs: a button of the given id that
// shows the normal (and disabled) picture at its place, sized to the normal
// picture.
#include "engine/image/Image.h"
#include "engine/widget/ButtonWidget.h"

#include <memory>

inline std::unique_ptr<Jorl::ButtonWidget> MakeDialogButton(int id, Jorl::ButtonListener* listener,
                                                            Jorl::Image* normal, Jorl::Image* disabled, int x,
                                                            int y)
{
    auto button = std::make_unique<Jorl::ButtonWidget>(id, listener);
    button->mButtonImage = normal;
    button->mDisabledImage = disabled;
    button->Resize(x, y, normal ? normal->GetWidth() : 0, normal ? normal->GetHeight() : 0);
    return button;
}
