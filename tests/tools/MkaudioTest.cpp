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
#include <cstring>
#include <filesystem>

namespace {

using namespace Jorl;

bool DecodeWith(SoundFiles::Reader reader, const std::string& path, SoundFiles::DecodedSound& out)
{
    PakFile* file = PakFOpen(path, "rb");
    if (!file)
        return false;
    std::string error;
    bool ok = reader(file, out, error);
    PakFClose(file);
    EXPECT_TRUE(ok) << path << ": " << error;
    return ok;
}

bool DecodeOgg(const std::string& path, SoundFiles::DecodedSound& out)
{
    return DecodeWith(&SoundFiles::ReadOgg, path, out);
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
    size_t plainCount = 0;
    for (const AudioTools::SoundRecipe& sound : sounds) {
        const std::wstring name(sound.name.begin(), sound.name.end());
        ASSERT_TRUE(bank->HasSound(name)) << sound.name;
        EXPECT_FLOAT_EQ(bank->mEntries.at(name).volume, sound.volume * 0.01f);
        // Short sounds are plain samples, exactly as made; longer ones are
        // compressed. Only one form stands.
        const std::string stem = folder / ("sound/" + sound.path);
        const bool plain = std::filesystem::exists(stem + ".wav");
        EXPECT_NE(plain, std::filesystem::exists(stem + ".ogg")) << sound.name;
        SoundFiles::DecodedSound decoded;
        if (plain)
            ASSERT_TRUE(DecodeWith(&SoundFiles::ReadWav, stem + ".wav", decoded));
        else
            ASSERT_TRUE(DecodeOgg(stem + ".ogg", decoded));
        const double seconds = double(decoded.bytes.size()) / 2.0 / decoded.format.rate;
        EXPECT_GT(seconds, 0.02) << sound.name;
        EXPECT_LE(seconds, 5.0) << sound.name << ": kept small";
        EXPECT_EQ(plain, seconds <= AudioTools::kLongestPlainSound) << sound.name;
        if (plain && sound.make) {
            const std::vector<int16_t> made = AudioTools::ToPcm16(sound.make());
            ASSERT_EQ(decoded.bytes.size(), made.size() * 2) << sound.name;
            EXPECT_EQ(std::memcmp(decoded.bytes.data(), made.data(), decoded.bytes.size()), 0) << sound.name;
        }
        plainCount += plain;
    }
    EXPECT_GT(plainCount, 0u);
    EXPECT_LT(plainCount, sounds.size());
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
    EXPECT_TRUE(Platform::Testing::ReadWholeFile(folder / "sound/puzzle/click.wav").size() > 100);
    bank->Reset();

    for (const char* bad : {"MG_X_Y\tnoise\t100\n", "MG_X\tclick\t101\n", "MG_X\tclick\n", "MG X\tclick\t90\n",
                            "MG_X\tclick\t90\textra\n"}) {
        Platform::Testing::TempFolder tables;
        Platform::Testing::WriteWholeFile(tables / "MGTest.tsv", bad);
        std::vector<AudioTools::SoundRecipe> read;
        EXPECT_FALSE(AudioTools::ReadPuzzleSounds(tables.Path(), read, error)) << bad;
    }
}

// A sound whose length crosses the line between the forms replaces the file
// of the other form a build before left: the bank would try a stale ".wav"
// first.
TEST(MkaudioTest, ASoundThatChangesItsFormLeavesNoFileOfTheOldOne)
{
    Platform::Testing::TempFolder folder;
    const double longest = AudioTools::kLongestPlainSound;
    std::string error;
    for (const double seconds : {longest, longest + 0.5, longest - 0.5}) {
        const std::vector<AudioTools::SoundRecipe> sounds = {
            {"s", "fx/s", 100, 0, [seconds] { return AudioTools::Signal(22050, seconds); }}};
        ASSERT_TRUE(AudioTools::WriteSampleGameAudio(folder.Path(), sounds, {}, error)) << error;
        const bool plain = seconds <= longest;
        EXPECT_EQ(std::filesystem::exists(folder / "sound/fx/s.wav"), plain) << seconds;
        EXPECT_EQ(std::filesystem::exists(folder / "sound/fx/s.ogg"), !plain) << seconds;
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
