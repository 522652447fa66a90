#include "game/minigames/CreateMiniGame.h"

#include "game/minigames/MiniGameBase.h"

#include <new>

namespace {

MiniGameMaker gTestMaker = nullptr;

} // namespace

void SetMiniGameMakerForTests(MiniGameMaker maker) { gTestMaker = maker; }

MiniGameBase* CreateMiniGame(const std::wstring& name, const std::wstring& onWin)
{
    if (gTestMaker)
        if (MiniGameBase* game = gTestMaker(name, onWin))
            return game;
    // No puzzle is built yet: every name gets the plain panel.
    return new (std::nothrow) MiniGameBase(name, onWin);
}
