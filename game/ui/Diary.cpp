#include "game/ui/Diary.h"

Diary* Diary::GetInstance()
{
    static Diary* instance = new Diary();
    return instance;
}

void Diary::Draw(Jorl::Graphics*) {}

void Diary::UnlockPage(int page)
{
    if (page >= mUnlockedPages)
        mUnlockedPages = page + 1;
}
