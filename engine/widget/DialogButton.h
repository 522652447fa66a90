#pragma once
// The button a dialog makes for itself: a push button whose look, when it
// has a component image, is that image stretched as a box (or rectangles
// of it per state), shifted while pressed.
#include "engine/widget/ButtonWidget.h"

namespace Jorl {

class DialogButton : public ButtonWidget {
public:
    // Not owned; null falls back to the push button's own look.
    Image* mComponentImage;
    int mDownShiftX = 1;
    int mDownShiftY = 1;
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;

    DialogButton(Image* componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* g) override;
};

} // namespace Jorl
