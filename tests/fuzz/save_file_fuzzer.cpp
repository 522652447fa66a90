// Any bytes as a player's save file: the game's parts reading every
// element whatever the start-up check says, then the start-up check. A file
// the check takes is loaded by the profile manager, saved again from what
// was read, and the check must take what was written. (A file it refuses
// is only set aside and replaced by a new game: nothing more of it is read.)
#include "FuzzInputFile.h"

#include "engine/util/Folders.h"
#include "engine/xml/XMLParser.h"
#include "game/program/GameSaveParts.h"
#include "game/app/ProfileCheck.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        Jorl::SetAppDataFolder(FuzzInput::Folder());
        ProfileManager* pm = ProfileManager::GetInstance();
        pm->mCurrentName = L"Fuzz";
        pm->mCurrentNumber = 0;
        PlayerListEntry player;
        player.mName = L"Fuzz";
        player.mNumber = 0;
        pm->mPlayers = {player};
        RegisterGameSaveParts();
        return true;
    }();
    (void)ready;
    ProfileManager* pm = ProfileManager::GetInstance();
    GameSaveParts* parts = GameSaveParts::GetInstance();
    LevelManager* levels = LevelManager::GetInstance();
    const std::string path = FuzzInput::Write("input.xml", data, size);
    const std::string save = pm->SaveFilePath();

    // Every element through the game's parts, as if the check had passed.
    parts->Reset();
    levels->mLevels[L"L01"] = std::make_unique<Level>();
    levels->mLevels[L"L01"]->mName = L"L01";
    {
        Jorl::XMLParser parser;
        if (parser.Open(path)) {
            Jorl::XMLToken token;
            parser.NextToken(&token);
            while (parser.NextToken(&token))
                if (token.mType == Jorl::XMLToken::TYPE_START)
                    parts->Read(parser, token);
        }
    }

    // The profile manager's own way in.
    FuzzInput::Write("SaveFile_0.xml", data, size);
    if (CheckSaveFileAt(save)) {
        pm->LoadGame();
        if (!pm->SaveGame(false) || !CheckSaveFileAt(save))
            std::abort(); // a save the next start would set aside
    }
    parts->Reset();
    return 0;
}
