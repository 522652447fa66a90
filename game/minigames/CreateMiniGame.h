#pragma once
// The factory that turns the name a scene's script opens into a puzzle.
#include <string>
#include <vector>

class MiniGameBase;

// A new mini-game of that name (owned by the caller), made with its win
// block's name; null when it cannot be allocated. A name the table below
// lists gets its puzzle; one whose puzzle has not been written yet gets the
// placeholder panel with the puzzles' skip time and help; any other name
// the plain placeholder.
MiniGameBase* CreateMiniGame(const std::wstring& name, const std::wstring& onWin);

using MiniGameMaker = MiniGameBase* (*)(const std::wstring& name, const std::wstring& onWin);

// One row of the factory's table: the key a script names, the text key of
// the puzzle's help, and its maker (null until the puzzle is written).
struct MiniGameKind {
    const wchar_t* key;
    const wchar_t* helpKey;
    MiniGameMaker make;
};
// The twenty rows, in the order the keys are compared.
const std::vector<MiniGameKind>& MiniGameKinds();

// A maker asked before the puzzles, for the tests of the scenes that host
// them; it answers null for a name it does not make. Null removes it.
void SetMiniGameMakerForTests(MiniGameMaker maker);
