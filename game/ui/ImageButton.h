#pragma once
// The game's own button: a plain record, not a widget, that its owner
// places, hit-tests, updates and draws. It shows one of four images chosen
// by its state, with an optional label centred over it. The owner sets the
// position, size, label, colours and state directly; hovering changes only
// states 0 and 1, and plays "menu_button_over" on the way in.
#include "engine/image/SharedImage.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

#include <string>

namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

class ImageButton {
public:
    enum State {
        STATE_NORMAL = 0,
        STATE_HOVERED = 1,
        STATE_PRESSED = 2,
        STATE_SELECTED = 3, // drawn as pressed
        STATE_DISABLED = 4,
        STATE_HIDDEN = 5,
    };

    float mX = 0; // top-left corner on the canvas
    float mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::wstring mLabel; // empty for none
    int mState = STATE_NORMAL;
    // "_n", "_a", "_p" and "_d" files, from the shared table (the same
    // button set in two windows is decoded once), or copies of the button's
    // own; held by mHeld.
    Jorl::Image* mNormalImage = nullptr;
    Jorl::Image* mHoveredImage = nullptr;
    Jorl::Image* mPressedImage = nullptr;
    Jorl::Image* mDisabledImage = nullptr;
    float mAlpha = 1.0f;
    Jorl::Color mLabelColor{255, 255, 255, 255};

    ImageButton() = default;
    ImageButton(const ImageButton&) = delete;
    ImageButton& operator=(const ImageButton&) = delete;
    ~ImageButton();

    // Loads base + "_n", "_a", "_p", "_d" (path without extension). With a
    // normal image, a missing hovered image copies it and a missing pressed
    // image copies the hovered one; a missing disabled image stays missing.
    void LoadImages(const std::wstring& basePath);
    // Both edges included.
    bool Contains(int x, int y) const;
    void MouseMove(int x, int y);
    // fadeFactor (0..1) scales the button's alpha; the context's colour is
    // restored afterwards.
    void Draw(Jorl::Graphics* g, float fadeFactor);
    // The rows Draw can touch, in the caller's coordinates before the
    // context's translation: the picture of its state and its label's
    // glyphs, from *top up to *bottom, exclusive. False when it draws
    // nothing.
    bool DrawnRows(int* top, int* bottom) const;
    Jorl::Rect GetRect() const;

private:
    Jorl::Image* StateImage() const;
    int LabelBaseline() const;

    // Normal, hovered, pressed, disabled.
    Jorl::SharedImageHandle mHeld[4];

    void FreeImages();
};
