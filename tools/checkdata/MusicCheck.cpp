#include "tools/checkdata/MusicCheck.h"

#include "engine/util/StringUtil.h"
#include "game/audio/MusicManager.h"

#include <set>

namespace CheckData {

void CheckMusic(const DataFolder& data, Report& report)
{
    // The music library opens the tracks itself, from disk: never from the
    // archive.
    std::set<int> present;
    for (const auto& [id, file] : MusicManager::SongTable()) {
        if (data.Exists(file))
            present.insert(id);
        else
            report.Fault(file, "missing music file (song " + std::to_string(id) + ")");
    }
    // Filling the packs needs no music device.
    MusicManager* music = MusicManager::GetInstance();
    music->Reset();
    music->LoadTracks();
    for (const auto& [name, ids] : music->mPacks) {
        bool playable = false;
        for (int id : ids)
            playable = playable || present.count(id);
        if (!playable)
            report.Fault("music pack " + Jorl::WStringToUtf8(name), "plays no song that has a file");
    }
}

} // namespace CheckData
