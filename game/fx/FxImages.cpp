/*
 * Records every image slot that actually loaded, so FreeFxImages can delete them all and reset
 * their tried flags; FxDrawStateGuard reads the tint flag and draw mode when made and writes them
 * back when it goes out of scope.
 */
#include "game/fx/FxImages.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<Jorl::Image**, bool*>> gSlots;
} // namespace

Jorl::Image* LoadFxImage(Jorl::Image*& slot, bool& tried, const std::string& path)
{
    // Without an application nothing loads and tried stays false, so a later call tries again;
    // once tried, the slot is registered exactly once.
    if (!tried && Jorl::gApp) {
        tried = true;
        slot = Jorl::gApp->GetImage(path, true);
        gSlots.emplace_back(&slot, &tried);
    }
    return slot;
}

void FreeFxImages()
{
    for (auto& [slot, tried] : gSlots) {
        delete *slot;
        *slot = nullptr;
        *tried = false;
    }
    gSlots.clear();
}

FxDrawStateGuard::FxDrawStateGuard(Jorl::Graphics* g)
    : mGraphics(g), mTint(g->GetTintImages()), mDrawMode(g->GetDrawMode())
{
}

FxDrawStateGuard::~FxDrawStateGuard()
{
    mGraphics->SetTintImages(mTint);
    mGraphics->SetDrawMode(mDrawMode);
}
