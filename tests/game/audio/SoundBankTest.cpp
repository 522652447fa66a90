// The sound bank over a sound manager on the null output: the table, plays
// with the entry's volume, pan and pitch, variants, channels, unloading and
// the reuse of ids, the scene release table and the debug history.
#include "AudioGameTestSupport.h"

#include "engine/sound/SoundInstance.h"
#include "game/audio/SceneSounds.h"

#include <gtest/gtest.h>

namespace {

// Each test sets up files in the fixture's folder and works on the single bank instance. Sound
// makes a sound that the null output can load. Boxes counts the message boxes shown so far, which
// is how load errors show up.
class SoundBankTest : public ::testing::Test, public AudioGameTest::Fixture {
protected:
    SoundBank& Bank() { return *SoundBank::GetInstance(); }
    // Wraps the given entry lines in one sounds element, writes them as the table file and reads
    // that file into the bank, so a test sets up all its entries in one call.
    void Table(const std::string& entries)
    {
        Write("data/sound/sounds.xml", "<sounds>\n" + entries + "</sounds>\n");
        Bank().ReadSoundTable("data/sound/sounds.xml");
    }
    // Reads the instance on a channel slot as a DSoundInstance. The index is not checked, so pass
    // only channels that a play has returned.
    Jorl::DSoundInstance* Instance(int channel)
    {
        return static_cast<Jorl::DSoundInstance*>(Bank().mChannels[size_t(channel)].instance);
    }
    size_t Boxes() { return mBackend->MessageBoxTranscript().size(); }
};

TEST_F(SoundBankTest, TheTableGivesEachEntryItsValuesAndDefaults)
{
    // The entries cover defaults, percent values, a hex volume, text that is no number, a foreign
    // element and a repeated name. Plain gets volume 1 and zero pan and pitch. Vol 50 becomes 0.5
    // and pan -50 becomes -0.5, while pitch stays in steps.
    Table("<s name=\"plain\" path=\"a/plain\" />\n"
          "<s name=\"full\" path=\"full\" vol=\"50\" pan=\"-50\" pitch=\"12\" is_rnd=\"true\" />\n"
          "<s name=\"hex\" path=\"h\" vol=\"0x10\" pitch=\"-3\" is_rnd=\"TRUE\" />\n"
          "<s name=\"bad\" path=\"b\" vol=\"loud\" pan=\"left\" pitch=\"up\" />\n"
          "<other name=\"ignored\" />\n"
          "<s name=\"twice\" path=\"first\" vol=\"10\" />\n"
          "<s name=\"twice\" path=\"second\" />\n");
    // The second file has an entry after its closing tag, and the third file does not exist.
    // Neither adds anything, so the count stays at the five distinct names of the first table.
    Write("data/sound/more.xml", "<sounds></sounds><s name=\"after\" path=\"x\" />");
    Bank().ReadSoundTable("data/sound/more.xml");
    Bank().ReadSoundTable("data/sound/missing.xml");

    const auto& entries = Bank().mEntries;
    ASSERT_EQ(entries.size(), 5u) << "nothing after the end tag, nothing from a missing file";
    const SoundEntry& plain = entries.at(L"plain");
    EXPECT_EQ(plain.path, L"a/plain");
    EXPECT_FLOAT_EQ(plain.volume, 1.0f);
    EXPECT_FLOAT_EQ(plain.pan, 0.0f);
    EXPECT_FLOAT_EQ(plain.pitch, 0.0f);
    EXPECT_EQ(plain.variantCount, 0);
    const SoundEntry& full = entries.at(L"full");
    EXPECT_FLOAT_EQ(full.volume, 0.5f);
    EXPECT_FLOAT_EQ(full.pan, -0.5f);
    EXPECT_FLOAT_EQ(full.pitch, 12.0f);
    EXPECT_EQ(full.variantCount, 1);
    // 0x10 reads as 16, so the volume is 0.16. Capital "TRUE" does not make the entry random.
    EXPECT_FLOAT_EQ(entries.at(L"hex").volume, 0.16f);
    EXPECT_EQ(entries.at(L"hex").variantCount, 0) << "only the exact text \"true\"";
    const SoundEntry& bad = entries.at(L"bad");
    EXPECT_FLOAT_EQ(bad.volume, 0.0f) << "a volume that is no number is silence";
    EXPECT_FLOAT_EQ(bad.pan, 0.0f);
    EXPECT_FLOAT_EQ(bad.pitch, 0.0f);
    // A repeated name replaces the whole entry, so its volume falls back to the default instead of
    // keeping the first entry's 10.
    EXPECT_EQ(entries.at(L"twice").path, L"second") << "the later one wins";
    EXPECT_FLOAT_EQ(entries.at(L"twice").volume, 1.0f);
    // Lookup by name is case-sensitive.
    EXPECT_TRUE(Bank().HasSound(L"plain"));
    EXPECT_FALSE(Bank().HasSound(L"PLAIN"));
}

TEST_F(SoundBankTest, APlayCombinesTheEntryWithTheCallersVolumeAndPan)
{
    Sound("door");
    // The sound exists before the table is read, but reading the table loads nothing.
    Table("<s name=\"door\" path=\"door\" vol=\"50\" pan=\"-50\" pitch=\"12\" />\n");
    EXPECT_FALSE(Bank().IsSoundLoaded(L"door"));
    const int channel = Bank().PlaySound(L"door", 0.5f, 0.25f);
    ASSERT_EQ(channel, 0);
    EXPECT_TRUE(Bank().IsSoundLoaded(L"door")) << "loaded by its first play";
    Jorl::DSoundInstance* instance = Instance(channel);
    // The entry's 0.5 times the caller's 0.5 gives 0.25.
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.25);
    EXPECT_EQ(instance->mPan, -2500);
    // 88200 is twice 44100, which is what twelve pitch steps give.
    EXPECT_EQ(instance->GetVoice().GetFrequency(), 88200u) << "12 steps double the rate";
    EXPECT_TRUE(instance->IsPlaying());

    EXPECT_EQ(Bank().PlaySound(L"unknown"), -1);
    Bank().StopChannel(-1); // callers keep -1 and pass it on
    Bank().StopChannel(0);
    EXPECT_EQ(Bank().mChannels[0].instance, nullptr);
    // Channel 0 was stopped and cleared, yet the next play still takes channel 1.
    EXPECT_EQ(Bank().PlaySound(L"door"), 1) << "numbers are never reused";
}

TEST_F(SoundBankTest, ChannelsStopOldestFirstAndFinishedOnesClearOnePerUpdate)
{
    // The tick is far shorter than the hum, so pulling output ends the ticks while the hums still
    // play.
    Sound("tick", 10);
    Sound("hum", 100000);
    Table("<s name=\"tick\" path=\"tick\" />\n<s name=\"hum\" path=\"hum\" />\n");
    // Both hums loop, on channels 0 and 1.
    const int first = Bank().PlaySound(L"hum", 1.0f, 0.0f, true);
    const int second = Bank().PlaySound(L"hum", 1.0f, 0.0f, true);
    // Stopping by name stops one channel, the older one, here channel 0.
    Bank().StopSound(L"hum");
    EXPECT_EQ(Bank().mChannels[size_t(first)].instance, nullptr);
    EXPECT_NE(Bank().mChannels[size_t(second)].instance, nullptr) << "only the older one stops";
    EXPECT_TRUE(Bank().IsSoundPlaying(L"hum"));

    // The two ticks take channels 2 and 3.
    Bank().PlaySound(L"tick");
    Bank().PlaySound(L"tick");
    // After this pull both ticks have ended, yet their channels keep their instances until updates
    // clear them.
    Pull(20);
    EXPECT_FALSE(Bank().IsSoundPlaying(L"tick"));
    Bank().Update();
    EXPECT_EQ(Bank().mChannels[2].instance, nullptr);
    EXPECT_NE(Bank().mChannels[3].instance, nullptr) << "one channel per update";
    Bank().Update();
    EXPECT_EQ(Bank().mChannels[3].instance, nullptr);
    EXPECT_NE(Bank().mChannels[size_t(second)].instance, nullptr) << "a loop plays until stopped";
}

TEST_F(SoundBankTest, RandomEntriesLoadTheirVariantsAndEndQuietly)
{
    for (const char* variant : {"step_01", "step_02", "step_03"})
        Sound(variant);
    Table("<s name=\"step\" path=\"step\" is_rnd=\"true\" />\n"
          "<s name=\"none\" path=\"none\" is_rnd=\"true\" />\n");
    // Loading tries the path with _01, _02 and so on until one is missing, which gives ids 0 to 2.
    Bank().LoadSound(L"step");
    const SoundEntry& step = Bank().mEntries.at(L"step");
    EXPECT_EQ(step.ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(step.variantCount, 3);
    EXPECT_EQ(Boxes(), 0u) << "the end of the variants is no error";
    // Each play of a random entry picks one of the loaded variants, and all ten plays must start.
    for (int i = 0; i < 10; ++i) {
        const int channel = Bank().PlaySound(L"step");
        ASSERT_GE(channel, 0);
        Bank().StopChannel(channel);
    }

    // Unloaded and loaded again, the count is the number loaded again.
    Bank().UnloadSound(L"step");
    Bank().LoadSound(L"step");
    EXPECT_EQ(step.variantCount, 3);
    EXPECT_TRUE(Bank().IsSoundLoaded(L"step"));

    // A random entry without even its first variant is an error.
    Bank().LoadSound(L"none");
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(mBackend->MessageBoxTranscript()[0].text,
              L"Can't play sound with name \"none\" and path \"data/sound/none_01\".");
    EXPECT_EQ(mBackend->MessageBoxTranscript()[0].caption, L"Error");
    EXPECT_EQ(Bank().PlaySound(L"none"), -1);
}

TEST_F(SoundBankTest, UnloadedSoundsGiveTheirIdsBack)
{
    Sound("a");
    Sound("b");
    Table("<s name=\"a\" path=\"a\" />\n<s name=\"b\" path=\"b\" />\n<s name=\"lost\" path=\"lost\" />\n");
    // The failed load shows one box but takes no id, which leaves id 0 free for a.
    Bank().LoadSound(L"lost"); // a failed load keeps no id
    EXPECT_EQ(Boxes(), 1u);
    Bank().LoadSound(L"a");
    EXPECT_EQ(Bank().mEntries.at(L"a").ids, (std::vector<int>{0}));
    Bank().UnloadSound(L"a");
    EXPECT_FALSE(Bank().IsSoundLoaded(L"a"));
    // Unloading also releases the sound from the sound manager.
    EXPECT_EQ(Sounds().CountLoadedSounds(), 0);
    Bank().LoadSound(L"b");
    EXPECT_EQ(Bank().mEntries.at(L"b").ids, (std::vector<int>{0})) << "the freed id is taken again";
    // Scenes reload their sounds over and over: far more loads than ids.
    for (int round = 0; round < 1500; ++round) {
        Bank().LoadSound(L"a");
        ASSERT_TRUE(Bank().IsSoundLoaded(L"a")) << round;
        Bank().UnloadSound(L"a");
    }
    // The rounds add no message box, so the ids never run out.
    EXPECT_EQ(Boxes(), 1u);
}

TEST_F(SoundBankTest, AScenesRowReleasesExactlyItsSounds)
{
    std::string table;
    // Four names share the L28CS prefix. Lever is in the table but is never loaded.
    for (const char* name : {"L28CS_Manometer", "L28CS_Kerosine", "L28CS_Lever", "L28CS_Start", "kept"}) {
        Sound(name);
        table += std::string("<s name=\"") + name + "\" path=\"" + name + "\" />\n";
    }
    Table(table);
    for (const wchar_t* name : {L"L28CS_Manometer", L"L28CS_Kerosine", L"L28CS_Start", L"kept"})
        Bank().LoadSound(name);
    // The lowercase key matches no row.
    UnloadSceneSounds(L"l28cs");
    EXPECT_EQ(Sounds().CountLoadedSounds(), 4) << "names differ in case: nothing";
    // Releases the four prefixed names, including Lever, which was never loaded, and leaves kept
    // alone.
    UnloadSceneSounds(L"L28CS");
    for (const wchar_t* name : {L"L28CS_Manometer", L"L28CS_Kerosine", L"L28CS_Lever", L"L28CS_Start"})
        EXPECT_FALSE(Bank().IsSoundLoaded(name)) << name;
    EXPECT_TRUE(Bank().IsSoundLoaded(L"kept"));
    EXPECT_EQ(Sounds().CountLoadedSounds(), 1);
}

TEST_F(SoundBankTest, TheDebugHistoryQueuesLinesStartedTogether)
{
    Sound("pip");
    // pip_01 is the single variant of rnd, whose path is also pip.
    Sound("pip_01");
    Table("<s name=\"pip\" path=\"pip\" />\n<s name=\"rnd\" path=\"pip\" is_rnd=\"true\" />\n");
    Bank().PlaySound(L"pip");
    EXPECT_TRUE(Bank().mHistory.empty()) << "only while the debug flag is on";
    mApp->mDebugKeysEnabled = true;
    for (int i = 0; i < 20; ++i)
        Bank().PlaySound(L"pip");
    // Lines started in the same update are queued: each starts 0.19 s behind the one before, so
    // the twentieth waits at -3.61.
    ASSERT_EQ(Bank().mHistory.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(Bank().mHistory[size_t(i)].age, -0.19f * float(i), 1e-4) << i;
    // The newest line is below -3, so this update ages every line four steps instead of one,
    // taking the first from 0 to 0.04.
    Bank().Update();
    EXPECT_NEAR(Bank().mHistory[0].age, 0.04f, 1e-5) << "four times faster while the newest waits below -3";
    for (int i = 0; i < 1100; ++i)
        Bank().Update();
    EXPECT_TRUE(Bank().mHistory.empty()) << "lines go once older than 7 seconds";
    Bank().PlaySound(L"unknown");
    EXPECT_EQ(Bank().mHistory.back().text, L"unknown") << "any name gets a line";
    Bank().PlaySound(L"rnd");
    // A random entry's line adds an RND marker with a number, 0 here for its single variant.
    EXPECT_EQ(Bank().mHistory.back().text, L"rnd     --- RND: 0 ---");
}

} // namespace
