// The sample game's audio as the tool makes it: the sound table names a
// decodable file for each sound, every file of the song table is made, and
// the same recipe always gives the same bytes.
#include "engine/pak/PakFile.h"
#include "engine/sound/SoundFiles.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "tests/engine/platform/TempFolder.h"
#include "tools/mkaudio/OggEncoder.h"
#include "tools/mkaudio/SampleGameAudio.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Jorl;

bool DecodeOgg(const std::string& path, SoundFiles::DecodedSound& out)
{
    PakFile* file = PakFOpen(path, "rb");
    if (!file)
        return false;
    std::string error;
    bool ok = SoundFiles::ReadOgg(file, out, error);
    PakFClose(file);
    EXPECT_TRUE(ok) << path << ": " << error;
    return ok;
}

TEST(MkaudioTest, TheToolMakesEverySoundOfTheTableAndEveryMusicFile)
{
    Platform::Testing::TempFolder folder;
    std::vector<std::pair<int, std::string>> songs;
    for (const auto& [id, file] : MusicManager::SongTable())
        songs.emplace_back(id, std::string(file).substr(5)); // below "data/"
    const auto sounds = AudioTools::SampleGameSounds();
    std::string error;
    ASSERT_TRUE(AudioTools::WriteSampleGameAudio(folder.Path(), sounds, AudioTools::SampleGameMusic(songs), error))
        << error;

    // The bank reads the table the tool wrote, entry for entry.
    SoundBank* bank = SoundBank::GetInstance();
    bank->Reset();
    bank->ReadSoundTable(folder / "sound/sounds.xml");
    ASSERT_EQ(bank->mEntries.size(), sounds.size());
    for (const AudioTools::SoundRecipe& sound : sounds) {
        const std::wstring name(sound.name.begin(), sound.name.end());
        ASSERT_TRUE(bank->HasSound(name)) << sound.name;
        EXPECT_FLOAT_EQ(bank->mEntries.at(name).volume, sound.volume * 0.01f);
        SoundFiles::DecodedSound decoded;
        ASSERT_TRUE(DecodeOgg(folder / ("sound/" + sound.path + ".ogg"), decoded));
        const double seconds = double(decoded.bytes.size()) / 2.0 / decoded.format.rate;
        EXPECT_GT(seconds, 0.02) << sound.name;
        EXPECT_LE(seconds, 5.0) << sound.name << ": kept small";
    }
    bank->Reset();

    ASSERT_EQ(songs.size(), 22u);
    for (const auto& [id, file] : songs) {
        SoundFiles::DecodedSound decoded;
        ASSERT_TRUE(DecodeOgg(folder / file, decoded)) << id;
        EXPECT_EQ(decoded.bytes.size(), 4u * 22050u * 2u) << file;
    }
}

// The puzzles' tables: every sound a puzzle plays is an entry over one of
// the few shared files, which are written once and named by no entry of
// their own; a row that names no shared sound or a bad volume is refused.
TEST(MkaudioTest, ThePuzzlesSoundsShareAHandfulOfFiles)
{
    std::vector<AudioTools::SoundRecipe> sounds;
    std::string error;
    ASSERT_TRUE(AudioTools::ReadPuzzleSounds(JORL_SOURCE_DIR "/tools/mkaudio/puzzles", sounds, error)) << error;
    EXPECT_EQ(sounds.size(), 98u);
    const auto shared = AudioTools::PuzzleSoundFiles();
    for (const AudioTools::SoundRecipe& sound : sounds) {
        EXPECT_FALSE(sound.make) << sound.name;
        EXPECT_TRUE(std::any_of(shared.begin(), shared.end(), [&](const auto& file) { return file.path == sound.path; }))
            << sound.name;
    }

    Platform::Testing::TempFolder folder;
    auto all = sounds;
    for (auto file : shared) {
        file.name.clear();
        all.push_back(file);
    }
    ASSERT_TRUE(AudioTools::WriteSampleGameAudio(folder.Path(), all, {}, error)) << error;
    SoundBank* bank = SoundBank::GetInstance();
    bank->Reset();
    bank->ReadSoundTable(folder / "sound/sounds.xml");
    EXPECT_EQ(bank->mEntries.size(), sounds.size());
    EXPECT_TRUE(bank->HasSound(L"MGGorgon_Click"));
    EXPECT_TRUE(Platform::Testing::ReadWholeFile(folder / "sound/puzzle/click.ogg").size() > 100);
    bank->Reset();

    for (const char* bad : {"MG_X_Y\tnoise\t100\n", "MG_X\tclick\t101\n", "MG_X\tclick\n", "MG X\tclick\t90\n",
                            "MG_X\tclick\t90\textra\n"}) {
        Platform::Testing::TempFolder tables;
        Platform::Testing::WriteWholeFile(tables / "MGTest.tsv", bad);
        std::vector<AudioTools::SoundRecipe> read;
        EXPECT_FALSE(AudioTools::ReadPuzzleSounds(tables.Path(), read, error)) << bad;
    }
}

TEST(MkaudioTest, ARecipeAlwaysGivesTheSameBytes)
{
    const auto sounds = AudioTools::SampleGameSounds();
    const auto music = AudioTools::SampleGameMusic({{7, "music/track_07.ogg"}});
    // The last entry with a file of its own: later ones share files.
    auto last = std::find_if(sounds.rbegin(), sounds.rend(), [](const auto& s) { return bool(s.make); });
    ASSERT_NE(last, sounds.rend());
    for (const auto& make : {sounds.front().make, last->make, music.front().make}) {
        AudioTools::Signal a = make(), b = make();
        EXPECT_EQ(AudioTools::EncodeOggVorbis(AudioTools::ToPcm16(a), 1, a.rate, 0.2f),
                  AudioTools::EncodeOggVorbis(AudioTools::ToPcm16(b), 1, b.rate, 0.2f));
    }
    // Different tracks are different tunes.
    const auto two = AudioTools::SampleGameMusic({{1, "a.ogg"}, {2, "b.ogg"}});
    EXPECT_NE(AudioTools::ToPcm16(two[0].make()), AudioTools::ToPcm16(two[1].make()));
}

} // namespace
