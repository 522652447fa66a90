#pragma once
// The sample game's sounds and music, made from nothing: what each file is
// and how it is synthesised, the sound table that names the sounds, and
// the writing of them all below a data folder.
#include "tools/mkaudio/Synth.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Jorl::AudioTools {

// Sounds up to this long are written as PCM WAV, longer ones as Ogg Vorbis:
// the game loads a few dozen short effects while it starts, and each Ogg
// file costs a decoder's set-up besides its decoding, where a WAV file is
// copied. The loops and voices stay compressed; the data grows by about a
// megabyte.
inline constexpr double kLongestPlainSound = 2.0; // seconds

// One entry of the sound table and its file "sound/<path>.wav" or ".ogg"
// (by its length); an entry without a maker plays a file another recipe
// makes, and a recipe without a name makes a file that only other entries
// play.
struct SoundRecipe {
    std::string name;
    std::string path;
    int volume = 100; // percent
    int pan = 0;      // percent of full pan
    // Empty for an entry that shares the file of another entry.
    std::function<Signal()> make;
};

// One music file, named as the game's song table names it.
struct MusicRecipe {
    std::string file; // below the data folder, e.g. "music/track_01.ogg"
    std::function<Signal()> make;
};

// The sounds the game preloads while it starts.
std::vector<SoundRecipe> SampleGameSounds();
// The handful of sounds the puzzles share ("click", "slide", "win", ...),
// each a file "sound/puzzle/<name>" with its extension; their names in order.
std::vector<SoundRecipe> PuzzleSoundFiles();
// The puzzles' sound tables: every ".tsv" file of the folder (one per
// puzzle), rows "entry name<TAB>shared sound<TAB>volume percent", blank
// lines and lines starting with '#' skipped. Appends an entry over the
// shared sound's file for each row; false with the reason on a bad row.
bool ReadPuzzleSounds(const std::string& folder, std::vector<SoundRecipe>& sounds, std::string& error);
// A tune for each file of the song table, given as (song id, file below
// the data folder).
std::vector<MusicRecipe> SampleGameMusic(const std::vector<std::pair<int, std::string>>& songs);
// "sound/sounds.xml" for the recipes.
std::string SoundTable(const std::vector<SoundRecipe>& sounds);

// Writes every file below `dataFolder` (each whole or not at all); false
// with the reason on the first failure.
bool WriteSampleGameAudio(const std::string& dataFolder, const std::vector<SoundRecipe>& sounds,
                          const std::vector<MusicRecipe>& music, std::string& error);

} // namespace Jorl::AudioTools
