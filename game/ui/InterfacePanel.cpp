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
bool InterfacePanel::CapturesPoint(int, int) const { return false; }
bool InterfacePanel::IsOverPanel(int, int) const { return false; }
bool InterfacePanel::IsOverButton(int, int) const { return false; }
void InterfacePanel::MouseMove(int, int) {}
void InterfacePanel::MouseDown(int, int) {}
void InterfacePanel::MouseUp(int, int) {}
