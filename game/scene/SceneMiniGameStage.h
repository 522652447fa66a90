#pragma once
// The stage a scene gives the mini-games it makes: the scene's own held
// item, caption bar, objects and pointer.
#include "game/minigames/MiniGameStage.h"

class Level;

class SceneMiniGameStage : public MiniGameStage {
public:
    explicit SceneMiniGameStage(Level& level) : mLevel(level) {}

    InventoryItem* GetHeldItem() const override;
    void SetHeldItem(InventoryItem* item, bool keepImages) override;
    void ReturnHeldItem(int x, int y, bool delayed) override;
    void MarkItemUsed() override;
    bool SetCaption(const std::wstring& text) override;
    void SetObjectState(const std::wstring& object, const std::wstring& state) override;
    void GetLastPointer(int& x, int& y) const override;
    void RunOnMainThread(std::function<void()> work) override;

private:
    Level& mLevel;
};
