// Any bytes as the player list: the start-up check passes exactly when the
// list reads by the game's one rule (PlayerList), and the profile manager
// then holds exactly the players that rule keeps, with their numbers,
// volumes and flags, and the current player it names: both when it takes
// the list the check read and when it reads the file itself.
#include "FuzzInputFile.h"

#include "engine/platform/files/FileSystem.h"
#include "engine/util/Folders.h"
#include "game/app/PlayerList.h"
#include "game/app/ProfileCheck.h"
#include "game/profile/ProfileManager.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// The manager holds the players, numbers, volumes, flags and current player
// of the list read by the rule.
void HoldsTheList(ProfileManager* pm, const PlayerList& list)
{
    if (pm->mPlayers.size() != list.mPlayers.size() || pm->mWindowed != list.mWindowed)
        std::abort();
    for (size_t i = 0; i < list.mPlayers.size(); ++i) {
        const PlayerListEntry& player = list.mPlayers[i];
        const PlayerListEntry& held = pm->mPlayers[i];
        if (held.mName != player.mName || held.mNumber != player.mNumber || player.mNumber < 0 ||
            held.mSound != player.mSound || held.mMusic != player.mMusic ||
            held.mExtrasUnlocked != player.mExtrasUnlocked || held.mCustomCursors != player.mCustomCursors ||
            pm->FindPlayer(player.mName) != &held)
            std::abort();
    }
    const bool hasCurrent = list.mCurrentIndex >= 0;
    if (hasCurrent != (pm->mCurrentNumber >= 0) ||
        (hasCurrent && pm->mCurrentNumber != list.mPlayers[size_t(list.mCurrentIndex)].mNumber))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        std::string f = FuzzInput::Folder() + "/appdata/";
        Jorl::Platform::MakeFolder(f);
        Jorl::SetAppDataFolder(f);
        std::atexit([] {
            Jorl::Platform::DeleteTree(FuzzInput::Folder() + "/appdata");
        });
        return f;
    }();
    Jorl::Platform::DeleteTree(folder + "damaged");
    unlink((folder + "List.xml.bak").c_str());
    const std::string path = FuzzInput::Write("appdata/List.xml", data, size);

    PlayerList list;
    const bool read = ReadPlayerList(path, &list) == PlayerListRead::Read;
    CheckedPlayerList checked;
    if (CheckProfilesAndSaves(&checked) != read || (checked.mRead == PlayerListRead::Read) != read)
        std::abort(); // the check and the rule disagree
    if (!read)
        return 0;

    ProfileManager* pm = ProfileManager::GetInstance();
    if (pm->LoadProfileList(checked))
        std::abort(); // a list the check passed taken for none
    HoldsTheList(pm, list);
    if (pm->LoadProfileList())
        std::abort();
    HoldsTheList(pm, list);
    return 0;
}
