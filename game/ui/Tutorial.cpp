#include "game/ui/Tutorial.h"

Tutorial* Tutorial::GetInstance()
{
    static Tutorial* instance = new Tutorial();
    return instance;
}

void Tutorial::Draw(Jorl::Graphics*) {}
void Tutorial::ShowTip(const std::wstring&) {}
