#pragma once
// The engine's push button: a one-line label over a bevelled frame drawn
// from the colour table, or over one of four state images (or rectangles
// of the button image), with a hover image that can fade in and out. It
// reports presses, clicks, holds, hover and pointer motion to its listener
// under the id the caller chose.
//
// Colours: 0 label, 1 label under the pointer, 2 outer shadow line,
// 3 highlight line, 4 inner shadow line, 5 face.
#include "engine/widget/ButtonListener.h"
#include "engine/widget/Widget.h"

#include <string>

namespace Jorl {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    int mId;
    std::wstring mLabel;
    // 0 centred, 1 right-aligned, anything else left.
    int mJustification = 0;
    // Owned; made on the first draw of a labelled button when still null.
    Font* mFont = nullptr;
    // Not owned. The button image is also the sheet every source rectangle
    // with a width refers to.
    Image* mButtonImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    // The pressed look while not pressed, and the normal look while pressed.
    bool mInverted = false;
    // Draws nothing.
    bool mHidden = false;
    // The frame look without face and bevel (the label still shows).
    bool mFrameOff = false;
    // Not owned; must not be null.
    ButtonListener* mListener;
    // Present strength of the hover image, 0 to 1.
    double mOverAlpha = 0;
    // Per update; 0 drops the hover image at once.
    double mFadeOutSpeed = 0;
    // Per update; 0 shows the hover image at full strength at once.
    double mFadeInSpeed = 0;

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    // The rectangle of the button image when it has a width, else the image whole.
    virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& source, int x, int y);
    // Keeps a duplicate of the font; marks nothing.
    virtual void SetFont(Font* font);
    // Held down with the pointer over it, and enabled.
    virtual bool IsButtonDown();

    static bool HasImage(const Image* image, const Rect& source) { return image || source.mWidth != 0; }

protected:
    // Entering or leaving changes the look.
    bool HoverChangesLook();
};

} // namespace Jorl
