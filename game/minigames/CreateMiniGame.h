#pragma once
// The factory that turns the name a scene's script opens into a puzzle.
#include <string>

class MiniGameBase;

// A new puzzle of that name (owned by the caller), made with its win
// block's name; a plain MiniGameBase for a name no puzzle claims.
MiniGameBase* CreateMiniGame(const std::wstring& name, const std::wstring& onWin);

// A maker asked before the puzzles, for the tests of the scenes that host
// them; it answers null for a name it does not make. Null removes it.
using MiniGameMaker = MiniGameBase* (*)(const std::wstring& name, const std::wstring& onWin);
void SetMiniGameMakerForTests(MiniGameMaker maker);
