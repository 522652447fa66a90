// The music packs: order, wrapping, the intro's hand-over to the menu, the
// outro's end, pauses, stops and the saved pack against a music interface
// that records its calls; and a cross-fade between packs on the real
// interface, read back from its voices.
#include "AudioGameTestSupport.h"

#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicInterface.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Songs play until the test says they stopped; fades and loads are logged.
class ScriptedMusic : public Jorl::MusicInterface {
public:
    // One recorded fade; flag holds noLoop for "in" and stop for "out", and offset is always 0 for
    // "out".
    struct Call {
        std::string what;
        int song;
        int offset;
        double speed;
        bool flag;
        bool operator==(const Call&) const = default;
    };
    // Always succeeds and only logs, so every entry of the song table counts as loaded.
    bool LoadMusic(int songId, const std::string& fileName) override
    {
        loaded.push_back({songId, fileName});
        return true;
    }
    void FadeIn(int songId, int offset, double speed, bool noLoop) override
    {
        calls.push_back({"in", songId, offset, speed, noLoop});
        // Ids 20 to 23 never enter the playing set, so the manager sees them end at its next
        // update.
        if (songId < 20 || songId > 23)
            playing.insert(songId);
    }
    void FadeOut(int songId, bool stop, double speed) override { calls.push_back({"out", songId, 0, speed, stop}); }
    // A song counts as playing until Finish erases it from the set.
    bool IsPlaying(int songId) override { return playing.count(songId) != 0; }

    std::vector<std::pair<int, std::string>> loaded;
    std::vector<Call> calls;
    std::set<int> playing;
};

// Written as floats widened to double because the recorded speeds are compared with ==, and
// double(0.005f) is not equal to 0.005.
const double kSlow = double(0.005f);
const double kFast = double(0.05f);

class MusicManagerTest : public ::testing::Test, public AudioGameTest::Fixture {
protected:
    MusicManagerTest()
    {
        // The app holds the interface pointer (the cross-fade test deletes it through mApp);
        // mMusic keeps a typed alias. LoadTracks must run after this, since it loads through the
        // interface.
        mApp->mMusicInterface = mMusic = new ScriptedMusic();
        Packs().LoadTracks();
    }
    MusicManager& Packs() { return *MusicManager::GetInstance(); }
    // The current song ends; the next update moves on.
    void Finish()
    {
        // Removing the current song makes IsPlaying false, which is what lets Update advance.
        mMusic->playing.erase(Packs().CurrentSong());
        Packs().Update();
    }

    ScriptedMusic* mMusic;
};

TEST_F(MusicManagerTest, TheSongTableIsLoadedAndThePacksBuilt)
{
    // Songs 20 to 23 are skipped: ids 1 to 19 plus 24 to 26 make 22, so index 19 is id 24.
    ASSERT_EQ(mMusic->loaded.size(), 22u);
    EXPECT_EQ(mMusic->loaded[0], (std::pair<int, std::string>{1, "data/music/track_01.ogg"}));
    EXPECT_EQ(mMusic->loaded[14], (std::pair<int, std::string>{15, "data/music/track_15.ogg"}));
    EXPECT_EQ(mMusic->loaded[19], (std::pair<int, std::string>{24, "data/music/mix_cave_ogg.ogg"}));
    EXPECT_EQ(mMusic->loaded[21], (std::pair<int, std::string>{26, "data/music/Verinne_end_cut-scn.ogg"}));
    EXPECT_EQ(Packs().mPacks.size(), 26u);
    size_t entries = 0;
    for (const auto& [name, ids] : Packs().mPacks)
        entries += ids.size();
    EXPECT_EQ(entries, 80u);
}

TEST_F(MusicManagerTest, APackPlaysInOrderAndStartsOver)
{
    // Playing the pack that is already current does nothing; the first song fades in fast with
    // noLoop set.
    Packs().PlayPack(L"from_L32");
    Packs().PlayPack(L"from_L32");
    ASSERT_EQ(mMusic->calls.size(), 1u) << "the second call changes nothing";
    EXPECT_EQ(mMusic->calls[0], (ScriptedMusic::Call{"in", 15, 0, kFast, true}));
    std::vector<int> played = {15};
    // Each later song fades in at 0.5; after 15, 11, 12, 15 and 6 the pack wraps back to 15.
    for (int i = 0; i < 5; ++i) {
        Finish();
        played.push_back(mMusic->calls.back().song);
        EXPECT_EQ(mMusic->calls.back().speed, 0.5);
    }
    EXPECT_EQ(played, (std::vector<int>{15, 11, 12, 15, 6, 15}));

    // A song without a track is passed over one update later.
    Packs().PlayPack(L"from_CE00");
    // A pack switch fades the old song out slowly with stop set, and starts song 20 fast. Song 20
    // never plays, so one Update moves on to 11.
    EXPECT_EQ(mMusic->calls[mMusic->calls.size() - 2], (ScriptedMusic::Call{"out", 15, 0, kSlow, true}))
        << "the old pack's song fades out";
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"in", 20, 0, kFast, true}));
    Packs().Update();
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"in", 11, 0, 0.5, true}));
}

TEST_F(MusicManagerTest, TheIntroHandsOverToTheMenuAndTheOutroEndsInSilence)
{
    // When the intro ends, the Menu pack becomes current and starts song 19. When the outro ends,
    // no pack is current and the song is -1.
    Packs().PlayPack(L"Intro");
    Finish();
    EXPECT_EQ(Packs().CurrentPackName(), L"Menu");
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"in", 19, 0, 0.5, true}));
    Packs().PlayPack(L"Outro");
    Finish();
    EXPECT_EQ(Packs().CurrentPackName(), L"");
    EXPECT_EQ(Packs().CurrentSong(), -1);
    const size_t calls = mMusic->calls.size();
    Packs().Update();
    EXPECT_EQ(mMusic->calls.size(), calls) << "no music plays";
}

TEST_F(MusicManagerTest, PausingResumingAndStopping)
{
    Packs().PlayPack(L"Regular");
    // Pause fades out slowly without stopping; Resume fades back in from offset -1, looping.
    Packs().Pause();
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"out", 3, 0, kSlow, false}));
    Packs().Resume();
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"in", 3, -1, kSlow, false})) << "on from where it is, looping";

    // A pack that does not exist leaves the old one current, its song
    // fading out; the next update starts its next song.
    Packs().PlayPack(L"NoSuchPack");
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"out", 3, 0, kSlow, true}));
    EXPECT_EQ(Packs().CurrentPackName(), L"Regular");

    // An empty name stops the music: a 0.5 fade-out with stop set, and no current song.
    Packs().PlayPack(L"");
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"out", 3, 0, 0.5, true}));
    EXPECT_EQ(Packs().CurrentSong(), -1);
}

TEST_F(MusicManagerTest, TheCurrentPackIsSavedAndRestored)
{
    Jorl::Platform::Testing::TempFolder folder;
    const std::string path = folder / "save.xml";
    Jorl::XMLWriter writer;
    // This first save writes nothing; the second, after one Finish, stores the pack with
    // song_index 1, after a UTF-8 mark and ending in CRLF pairs.
    MusicManager::WriteSave(writer, &Packs());
    Packs().PlayPack(L"from_L13");
    Finish();
    MusicManager::WriteSave(writer, &Packs());
    EXPECT_EQ(writer.GetText(), "\xEF\xBB\xBF<music_manager pack_name=\"from_L13\" song_index=\"1\" />\r\n\r\n")
        << "nothing is written while no pack is current";

    Jorl::Platform::Testing::WriteWholeFile(path, "<save><music_manager pack_name=\"from_L13\" song_index=\"1\" />"
                                                  "<tutorial/><music_manager song_index=\"2\"></music_manager></save>");
    Jorl::XMLParser parser;
    ASSERT_TRUE(parser.Open(path));
    Jorl::XMLToken token;
    // Two tokens step past <save> onto the first music_manager element, where ReadSave expects to
    // start.
    parser.NextToken(&token);
    parser.NextToken(&token);
    Packs().ReadSave(&token, &parser);
    EXPECT_EQ(Packs().mPackToResume, L"from_L13");
    ASSERT_TRUE(parser.NextToken(&token));
    EXPECT_EQ(token.mValue, L"tutorial") << "the parser stands after the element";
    parser.NextToken(&token);
    parser.NextToken(&token);
    // This element lacks pack_name, so the pack to resume is cleared.
    Packs().ReadSave(&token, &parser);
    EXPECT_EQ(Packs().mPackToResume, L"") << "no pack_name: nothing to resume";

    // The game resumes the saved pack from its first song.
    Packs().PlayPack(L"from_L20");
    Packs().mPackToResume = L"from_L13";
    Packs().PlayPack(Packs().mPackToResume);
    EXPECT_EQ(mMusic->calls.back(), (ScriptedMusic::Call{"in", 10, 0, kFast, true}));
}

TEST_F(MusicManagerTest, PacksCrossFadeOnTheRealInterface)
{
    // The scripted interface is replaced by the real one, which the app now holds.
    delete mApp->mMusicInterface;
    auto* music = new Jorl::BassMusicInterface(Jorl::Platform::WindowHandle(1));
    mApp->mMusicInterface = music;
    // Only three track files exist; Reset and LoadTracks then load just those through the real
    // interface.
    for (const char* track : {"track_01", "track_02", "track_03"})
        Write(std::string("data/music/") + track + ".ogg",
              SoundTest::Ogg(SoundTest::Tone(44100, 1, 22050, 330, 6000), 1, 22050));
    Packs().Reset();
    Packs().LoadTracks();
    auto amplitude = [&](int song) { return music->GetSong(song)->channel->GetAmplitude(); };

    Packs().PlayPack(L"Beginning"); // 2, 1
    // 20 updates at 0.05 take song 2 from 0 to full amplitude.
    for (int update = 0; update < 20; ++update)
        music->Update();
    EXPECT_FLOAT_EQ(amplitude(2), 1.0f) << "in at 0.05 per update";
    EXPECT_TRUE(music->IsPlaying(2));

    Packs().PlayPack(L"Regular"); // 3, ...
    for (int update = 0; update < 10; ++update)
        music->Update();
    // After 10 updates the old song is at 1 − 10×0.005 = 0.95 and the new one at 10×0.05 = 0.5.
    EXPECT_FLOAT_EQ(amplitude(2), 0.95f) << "the old song leaves at 0.005 per update";
    EXPECT_FLOAT_EQ(amplitude(3), 0.5f) << "the new one comes in at 0.05";
    // Reaching 0 from 1 at 0.005 takes 200 updates; 210 have passed by now, so song 2 has hit zero
    // and stopped.
    for (int update = 0; update < 200; ++update)
        music->Update();
    EXPECT_FALSE(music->IsPlaying(2)) << "faded out, then stopped";
    EXPECT_TRUE(music->IsPlaying(3));
    EXPECT_EQ(music->GetSong(4), nullptr) << "a track without a file is never loaded";
}

} // namespace
