#pragma once
// The loading screen: a background and a progress bar, drawn alone by the
// controller while the loading thread works. Not a widget: the controller
// creates it, draws it and deletes it on its first update after the
// loading procedure has marked it done.
#include <atomic>

namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

class LoadingScreen {
public:
    // Both written by the loading thread. The done flag is stored last,
    // after every screen was created, and read with acquire ordering, so
    // the main thread sees those screens whole.
    std::atomic<bool> mDone{false};
    std::atomic<float> mProgress{0.0f};
    Jorl::Image* mBackImage = nullptr; // owned
    Jorl::Image* mBarImage = nullptr;  // owned

    LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;
    ~LoadingScreen();

    // The back at (0, 0), then the bar's left part, as wide as the progress.
    void Draw(Jorl::Graphics* g);
};
