#include "game/minigames/MiniGameBase.h"

#include "game/audio/SoundBank.h"

#include <utility>

MiniGameBase::MiniGameBase(std::wstring name, std::wstring onWin) : mName(std::move(name)), mOnWin(std::move(onWin))
{
}

void MiniGameBase::Draw(Jorl::Graphics*) {}
void MiniGameBase::Update() {}
void MiniGameBase::MouseMove(int, int) {}
void MiniGameBase::MouseDown(int, int, bool) {}
void MiniGameBase::MouseUp(int, int) {}
std::wstring MiniGameBase::GetSpecData() { return mSpecData; }
void MiniGameBase::SetSpecData(const std::wstring& data) { mSpecData = data; }
void MiniGameBase::StopSounds() {}

void MiniGameBase::Open()
{
    SoundBank::GetInstance()->PlaySound(L"zoom_in");
    mState = 1;
    mTimer = 0;
    mCompleted = false;
}

MiniGameBase* CreateMiniGame(const std::wstring& name, const std::wstring& onWin)
{
    return new MiniGameBase(name, onWin);
}
