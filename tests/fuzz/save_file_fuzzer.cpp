// Any bytes as a player's save file: the start-up check, the profile
// manager's load (a damaged file set aside, its backup tried, else a new
// game) and the game's parts reading every element whatever the check
// said, with a loaded scene taking its saved state. Whatever was read is
// saved again, and the start-up check must accept what was written.
#include "FuzzInputFile.h"

#include "engine/platform/files/FileSystem.h"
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
        pm->mNames = {L"Fuzz"};
        pm->mNameToNumber = {{L"Fuzz", 0}};
        pm->mNumberToName = {{0, L"Fuzz"}};
        RegisterGameSaveParts();
        // Before the input file's own clean-up, which leaves a folder that
        // is not empty.
        std::atexit([] {
            const std::string& folder = FuzzInput::Folder();
            for (const char* name : {"SaveFile_0.xml", "SaveFile_0.xml.bak", "List.xml", "List.xml.bak"})
                unlink((folder + "/" + name).c_str());
            Jorl::Platform::DeleteTree(folder + "/damaged");
        });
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
    Jorl::Platform::DeleteTree(FuzzInput::Folder() + "/damaged");
    FuzzInput::Write("SaveFile_0.xml", data, size);
    CheckSaveFileAt(save);
    pm->LoadGame();
    if (!pm->SaveGame(false) || !CheckSaveFileAt(save))
        std::abort(); // a save the next start would set aside
    parts->Reset();
    return 0;
}
