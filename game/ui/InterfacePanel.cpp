#include "game/ui/InterfacePanel.h"

InterfacePanel* InterfacePanel::GetInstance()
{
    static InterfacePanel* instance = new InterfacePanel();
    return instance;
}

void InterfacePanel::Update() {}
void InterfacePanel::Draw(Jorl::Graphics*) {}
void InterfacePanel::OnButton(int, bool) {}
void InterfacePanel::Raise() {}
void InterfacePanel::Lower() {}
void InterfacePanel::ShowInventory() {}
bool InterfacePanel::IsHiddenForLevel() const { return false; }
void InterfacePanel::SetButtonState(int, int) {}
void InterfacePanel::UpdateScrollButtons() {}
