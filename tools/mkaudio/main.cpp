// mkaudio DATA_FOLDER
// Makes the sample game's sounds, its sound table "sound/sounds.xml" and
// every music file of the game's song table below DATA_FOLDER.
#include "game/audio/MusicManager.h"
#include "tools/mkaudio/SampleGameAudio.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkaudio DATA_FOLDER\n");
        return 2;
    }
    std::vector<std::pair<int, std::string>> songs;
    for (const auto& [id, file] : MusicManager::SongTable()) {
        // The table names files from the program's folder: "data/..." .
        std::string name = file;
        if (name.rfind("data/", 0) == 0)
            name = name.substr(5);
        songs.emplace_back(id, name);
    }
    const auto sounds = Jorl::AudioTools::SampleGameSounds();
    const auto music = Jorl::AudioTools::SampleGameMusic(songs);
    std::string error;
    if (!Jorl::AudioTools::WriteSampleGameAudio(argv[1], sounds, music, error)) {
        std::fprintf(stderr, "mkaudio: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkaudio: %zu sounds, %zu music files\n", sounds.size(), music.size());
    return 0;
}
