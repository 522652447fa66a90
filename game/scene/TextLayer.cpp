#include "game/scene/TextLayer.h"

void TextLayer::AddText(std::wstring, float) {}
void TextLayer::Update() {}
void TextLayer::Draw(Jorl::Graphics*) {}
void TextLayer::MouseDown() {}

void TextLayer::Clear()
{
    mState = 0;
    mTime = 0;
}

std::wstring TextLayer::GetKey(int) const { return std::wstring(); }
