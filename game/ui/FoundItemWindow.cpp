#include "game/ui/FoundItemWindow.h"

void FoundItemWindow::Show(const std::wstring& itemName, const std::wstring& textKey)
{
    mItemName = itemName;
    mTextKey = textKey;
}

void FoundItemWindow::Update() {}
void FoundItemWindow::Draw(Jorl::Graphics*) {}
