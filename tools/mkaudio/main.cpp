// mkaudio DATA_FOLDER [PUZZLE_SOUNDS]
// Makes the sample game's sounds, its sound table "sound/sounds.xml" and
// every music file of the game's song table below DATA_FOLDER; with the
// folder of the puzzles' sound tables, the sounds the puzzles share and an
// entry over them for every puzzle sound.
#include "game/audio/MusicManager.h"
#include "tools/mkaudio/SampleGameAudio.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkaudio DATA_FOLDER [PUZZLE_SOUNDS]\n");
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
    auto sounds = Jorl::AudioTools::SampleGameSounds();
    const auto music = Jorl::AudioTools::SampleGameMusic(songs);
    std::string error;
    if (argc == 3) {
        // The shared files, made once, not entries themselves.
        for (auto file : Jorl::AudioTools::PuzzleSoundFiles()) {
            file.name.clear();
            sounds.push_back(file);
        }
        if (!Jorl::AudioTools::ReadPuzzleSounds(argv[2], sounds, error)) {
            std::fprintf(stderr, "mkaudio: %s\n", error.c_str());
            return 1;
        }
    }
    if (!Jorl::AudioTools::WriteSampleGameAudio(argv[1], sounds, music, error)) {
        std::fprintf(stderr, "mkaudio: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkaudio: %zu sounds, %zu music files\n", sounds.size(), music.size());
    return 0;
}
