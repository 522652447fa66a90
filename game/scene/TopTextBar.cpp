#include "game/scene/TopTextBar.h"

#include <utility>

void TopTextBar::SetText(std::wstring text) { mText = std::move(text); }
void TopTextBar::Update() {}
void TopTextBar::Draw(Jorl::Graphics*) {}
void TopTextBar::SkipHold() {}

void TopTextBar::Clear()
{
    mText.clear();
    mTime = 0;
}
