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
