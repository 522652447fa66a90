#pragma once
// What every effect shares: its class-wide image slot and the drawing state
// it must hand back unchanged.
#include <string>

namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

// Loads the image of a class-wide slot on the first call; a later call, or a
// failed load, leaves the slot as it is. Slots stay loaded until exit.
Jorl::Image* LoadFxImage(Jorl::Image*& slot, bool& tried, const std::string& path);
// Deletes the images of every slot loaded so far and lets the next instance
// load them again: for the application's end, which owns what they draw on.
void FreeFxImages();

// Restores the tint flag and draw mode an effect found, so that whatever is
// drawn after it is neither tinted nor added.
class FxDrawStateGuard {
public:
    explicit FxDrawStateGuard(Jorl::Graphics* g);
    ~FxDrawStateGuard();
    FxDrawStateGuard(const FxDrawStateGuard&) = delete;
    FxDrawStateGuard& operator=(const FxDrawStateGuard&) = delete;

private:
    Jorl::Graphics* mGraphics;
    bool mTint;
    int mDrawMode;
};
