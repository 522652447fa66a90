// Any text as a mini-game's saved line, given to each of the twenty
// puzzles (and the placeholder) as a restore gives it: whatever a line
// holds, the puzzle stays whole, goes on playing, and writes a line again
// that the save can hold (no '"', '<' or '&').
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the puzzle, the rest is the line, two bytes a unit.
    const auto& kinds = MiniGameKinds();
    const size_t pick = data[0] % (kinds.size() + 1);
    const std::wstring key = pick < kinds.size() ? kinds[pick].key : L"CE99_Broken";
    std::wstring line;
    for (size_t i = 1; i + 1 < size; i += 2)
        line += wchar_t(data[i] | data[i + 1] << 8);
    std::unique_ptr<MiniGameBase> game(CreateMiniGame(key, L"Won"));
    if (!game)
        return 0;
    game->SetSpecData(line);
    game->Open();
    for (int i = 0; i < 3; ++i)
        game->Update();
    game->MouseMove(512, 384);
    game->MouseDown(512, 384, false);
    game->MouseUp(512, 384);
    game->Update();
    const std::wstring saved = game->GetSpecData();
    if (saved.find_first_of(L"\"<&") != std::wstring::npos)
        std::abort();
    game->StopSounds();
    return 0;
}
