#pragma once
// The camera's close-up in the atelier: not a puzzle but a panel that
// waits for "PhotoRotater" to be used on it, takes it, hands out the
// negative ("Negative_1") and completes in that press. It cannot be
// skipped and saves nothing.
#include "game/minigames/MiniGameBase.h"

#include <memory>

class MGCamera : public MiniGameBase {
public:
    MGCamera(const std::wstring& name, const std::wstring& onWin);
    ~MGCamera() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;

    // The picture's corner on the canvas, that of the play rectangle.
    int mImgOffsetX = 112;
    int mImgOffsetY = 24;
    std::unique_ptr<Jorl::DDImage> mImgBack;
};
