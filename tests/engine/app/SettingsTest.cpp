// The settings layer: nothing without a registry key, the values and their
// key paths with one, the real outcome of a write, recording and playback
// of every access, the whole-file read and the loading progress.
#include "TestApp.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::ScopedHomes;
using Testing::TestApp;

// The full store path under which a registry key of "Jorl\\Settings" keeps its values: the app
// puts "SOFTWARE\\" in front of its key, as the tests show by reading through the store directly.
const char* const kKey = "SOFTWARE\\Jorl\\Settings";

// A store that refuses every change, as a read-only file would.
class RefusingStore : public MemorySettingsStore {
protected:
    // Returning false from Update rejects every change, so any write through this store fails; the
    // tests use it to see a refused write both reported and recorded as refused.
    bool Update(const std::function<bool(SettingsMap&)>&) override { return false; }
};

class SettingsTest : public testing::Test {
protected:
    // Each test starts with a fresh app that owns an in-memory store and has no registry key; the
    // demo file sits in the temporary home.
    SettingsTest()
    {
        auto store = std::make_unique<MemorySettingsStore>();
        // The raw pointer is taken before the store is moved into the app, which owns it from then
        // on; tests that call SetSettingsStore again reach the store through GetSettingsStore
        // instead.
        mStore = store.get();
        mApp.SetSettingsStore(std::move(store));
        mApp.mDemo.mFileName = mHomes.Path() + "/settings.dmo";
    }
    // With this key set, the app addresses its values under kKey.
    void UseKey() { mApp.mRegistryKey = "Jorl\\Settings"; }

    // Declared before mApp so it is built first and, members being destroyed in reverse order, is
    // torn down only after the app.
    ScopedHomes mHomes;
    TestApp mApp;
    // Not owning; valid only while the store made in the constructor is still the app's.
    MemorySettingsStore* mStore;
};

TEST_F(SettingsTest, WithoutARegistryKeyNothingIsStoredReadOrRecorded)
{
    // Recording is on, so the empty buffer checked below shows that no access was recorded.
    mApp.mDemo.mRecording = true;
    // A value outside the settings key; with no registry key it must be neither read in nor
    // changed.
    mStore->WriteDword("SOFTWARE", "MusicVolume", 10);
    mApp.ReadSettings();
    EXPECT_TRUE(mApp.mSettingsRead);
    // The stored 10 is not read in, so the volume stays at the app's own 0.85.
    EXPECT_DOUBLE_EQ(mApp.mMusicVolume, 0.85);
    mApp.mMusicVolume = 0.3;
    mApp.WriteSettings();
    // Without a key a write reports failure, and a read returns false with its value left
    // untouched.
    EXPECT_FALSE(mApp.RegistryWriteString("Name", "x"));
    int value = 5;
    EXPECT_FALSE(mApp.RegistryReadInteger("MusicVolume", value));
    EXPECT_EQ(value, 5);
    mApp.RegistryEraseValue(L"MusicVolume");
    EXPECT_EQ(mApp.mDemo.mBuffer.GetDataBitSize(), 0);
    uint32_t stored = 0;
    EXPECT_TRUE(mStore->ReadDword("SOFTWARE", "MusicVolume", stored));
    EXPECT_EQ(stored, 10u);
    // The settings key was never created, so WriteSettings stored nothing either.
    EXPECT_FALSE(mStore->KeyExists(kKey));
}

TEST_F(SettingsTest, TheRegistryKeyComesFromTheEngineTexts)
{
    // ReadSettings takes the key from this engine text and, once it has one, marks the run as in
    // progress by storing InProgress as 1.
    mApp.SetString("RegistryKey", L"Jorl\\Settings");
    mApp.ReadSettings();
    EXPECT_EQ(mApp.mRegistryKey, "Jorl\\Settings");
    uint32_t running = 0;
    EXPECT_TRUE(mStore->ReadDword(kKey, "InProgress", running));
    EXPECT_EQ(running, 1u);
}

TEST_F(SettingsTest, WrittenSettingsReadBackIntoAnotherRun)
{
    // Runs share the settings file.
    const std::string path = mHomes.Path() + "/settings.dat";
    // A file store, so a second and third app opening the same path see what this run wrote.
    mApp.SetSettingsStore(std::make_unique<FileSettingsStore>(path));
    SettingsStore* store = mApp.GetSettingsStore();
    UseKey();
    // Stored as the whole percentage 85, so it reads back as 0.85: anything below one percent is
    // lost.
    mApp.mMusicVolume = 0.855;
    mApp.mSfxVolume = 0.5;
    mApp.mMuteCount = 2;
    mApp.mAutoMuteCount = 1;
    mApp.mWindowed = false;
    mApp.mPreferredX = 12;
    mApp.mPreferredY = -40;
    mApp.mCustomCursors = true;
    mApp.mWaitForVSync = true;
    mApp.WriteSettings();

    // Each value lands as a DWORD: ScreenMode 1 for a non-windowed app, -40 as its
    // two's-complement bit pattern, and InProgress 0 because WriteSettings marks the run as ended.
    struct Case {
        const char* name;
        uint32_t value;
    } stored[] = {{"MusicVolume", 85}, {"SfxVolume", 50},          {"Muted", 1},          {"ScreenMode", 1},
                  {"PreferredX", 12},  {"PreferredY", uint32_t(-40)}, {"CustomCursors", 1}, {"InProgress", 0},
                  {"WaitForVSync", 1}};
    for (const Case& c : stored) {
        uint32_t value = 0;
        EXPECT_TRUE(store->ReadDword(kKey, c.name, value)) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }

    TestApp next;
    next.SetSettingsStore(std::make_unique<FileSettingsStore>(path));
    next.mRegistryKey = "Jorl\\Settings";
    next.ReadSettings();
    EXPECT_DOUBLE_EQ(next.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(next.mSfxVolume, 0.5);
    // Two mutes with one automatic were stored as Muted 1, which reads back as a mute count of 1.
    EXPECT_EQ(next.mMuteCount, 1);
    EXPECT_FALSE(next.mWindowed);
    EXPECT_EQ(next.mPreferredX, 12);
    EXPECT_EQ(next.mPreferredY, -40);
    EXPECT_TRUE(next.mCustomCursors);
    EXPECT_TRUE(next.mWaitForVSync);
    // The first run's WriteSettings left InProgress at 0, so this run is not flagged; its own
    // ReadSettings sets it back to 1.
    EXPECT_FALSE(next.mPreviousRunUnfinished);
    uint32_t running = 0;
    EXPECT_TRUE(store->ReadDword(kKey, "InProgress", running));
    EXPECT_EQ(running, 1u);

    // That run never ended through WriteSettings; the one after sees it.
    TestApp third;
    third.SetSettingsStore(std::make_unique<FileSettingsStore>(path));
    third.mRegistryKey = "Jorl\\Settings";
    third.mScreenSaverMode = true;
    third.ReadSettings();
    EXPECT_TRUE(third.mPreviousRunUnfinished);
}

TEST_F(SettingsTest, NamesWithBackslashesNameSubKeys)
{
    UseKey();
    // Everything up to the last backslash is appended to the key as sub-keys; the final part is
    // the value name.
    EXPECT_TRUE(mApp.RegistryWriteString("Test3D\\Sub\\RuntimeError", "lost device"));
    std::string text;
    EXPECT_TRUE(mStore->ReadString(std::string(kKey) + "\\Test3D\\Sub", "RuntimeError", text));
    EXPECT_EQ(text, "lost device");
    mApp.mRegistryKey = "Jorl\\Settings\\"; // one trailing separator is dropped
    EXPECT_TRUE(mApp.RegistryWriteBoolean("Flag", true));
    uint32_t flag = 0;
    // The value lands directly under kKey.
    EXPECT_TRUE(mStore->ReadDword(kKey, "Flag", flag));
    // Erasing takes a wide name and removes the value from the store.
    mApp.RegistryEraseValue(L"Flag");
    EXPECT_FALSE(mStore->ReadDword(kKey, "Flag", flag));
}

TEST_F(SettingsTest, TypedReadsKeepTheValueUnlessTheTypeFits)
{
    UseKey();
    mStore->WriteString(kKey, "Text", "12");
    mStore->WriteDword(kKey, "Zero", 0);
    int value = 7;
    // A string value is not converted even when it holds digits, so the integer keeps its 7.
    EXPECT_FALSE(mApp.RegistryReadInteger("Text", value));
    EXPECT_EQ(value, 7);
    // A missing value also leaves the integer untouched.
    EXPECT_FALSE(mApp.RegistryReadInteger("Missing", value));
    EXPECT_EQ(value, 7);
    bool flag = true;
    // A DWORD of 0 reads as false, overwriting the true passed in.
    EXPECT_TRUE(mApp.RegistryReadBoolean("Zero", flag));
    EXPECT_FALSE(flag);
    // A buffer too small for the value reads nothing and says how much is needed.
    char small[1];
    uint32_t type = 0;
    uint32_t size = sizeof(small);
    EXPECT_FALSE(mApp.RegistryRead("Text", type, small, size));
    // The reported size is the text's length without a terminator: "12" needs 2, as "twelve bytes"
    // below needs 12.
    EXPECT_EQ(size, 2u);
}

TEST_F(SettingsTest, AWriteReportsAndRecordsItsRealOutcome)
{
    mApp.SetSettingsStore(std::make_unique<RefusingStore>());
    UseKey();
    mApp.mDemo.mRecording = true;
    // The result is the store's own answer, false here, not an assumed success.
    EXPECT_FALSE(mApp.RegistryWriteInteger("Level", 3));
    Buffer& s = mApp.mDemo.mBuffer;
    // The record from the front: a 4-bit and a 1-bit field, both 0 here, the 5-bit record kind,
    // then one bit holding the refused outcome as 0.
    s.SeekFront();
    EXPECT_EQ(s.ReadBits(4, false), 0);
    EXPECT_EQ(s.ReadBits(1, false), 0);
    EXPECT_EQ(s.ReadBits(5, false), DEMO_REGISTRY_WRITE);
    EXPECT_EQ(s.ReadBits(1, false), 0);
}

TEST_F(SettingsTest, APlaybackAnswersFromTheRecordingAndLeavesTheStoreAlone)
{
    UseKey();
    // Recorded: a read of 4 bytes, a read of 12 bytes, a refused write, a
    // file read, a missing file, then one more read.
    mApp.mDemo.mRecording = true;
    // Put straight into the store, so only the app's own accesses below are recorded.
    mStore->WriteDword(kKey, "A", 41);
    mStore->WriteString(kKey, "Long", "twelve bytes");
    mStore->WriteDword(kKey, "B", 42);
    const std::string file = mHomes.Path() + "/data.bin";
    ASSERT_TRUE(WriteFileAtomically(file, std::string("\x01\x00\x02", 3)));
    int value = 0;
    ASSERT_TRUE(mApp.RegistryReadInteger("A", value));
    char longText[32];
    uint32_t type = 0;
    uint32_t size = sizeof(longText);
    ASSERT_TRUE(mApp.RegistryRead("Long", type, longText, size));
    // The refusing store replaces the memory one mid-recording so that the write's false is what
    // gets recorded; mStore is not used after this.
    auto refusing = std::make_unique<RefusingStore>();
    std::unique_ptr<SettingsStore> kept = std::move(refusing);
    mApp.SetSettingsStore(std::move(kept));
    EXPECT_FALSE(mApp.RegistryWriteInteger("W", 1));
    Buffer buffer;
    ASSERT_TRUE(mApp.ReadBufferFromFile(file, buffer, false));
    EXPECT_FALSE(mApp.ReadBufferFromFile(file + ".none", buffer, false));
    // A fresh store for the last read; recording carries on across store swaps.
    mApp.SetSettingsStore(std::make_unique<MemorySettingsStore>());
    mApp.GetSettingsStore()->WriteDword(kKey, "B", 42);
    ASSERT_TRUE(mApp.RegistryReadInteger("B", value));
    Buffer recorded;
    recorded.SetData(mApp.mDemo.mBuffer.GetData(), mApp.mDemo.mBuffer.GetDataLen());

    TestApp player;
    // The player's store stays empty: playback answers each call from the recording and never
    // writes to it, as the key check below confirms.
    auto empty = std::make_unique<MemorySettingsStore>();
    MemorySettingsStore* untouched = empty.get();
    player.SetSettingsStore(std::move(empty));
    player.mRegistryKey = "Jorl\\Settings";
    player.mDemo.mPlaying = true;
    player.mDemo.mBuffer.SetData(recorded.GetData(), recorded.GetDataLen());
    value = 0;
    // 41 comes from the recording, since the player's store has no value A.
    EXPECT_TRUE(player.RegistryReadInteger("A", value));
    EXPECT_EQ(value, 41);
    // Recorded longer than this caller's buffer: refused, and skipped whole.
    char shortText[4];
    size = sizeof(shortText);
    EXPECT_FALSE(player.RegistryRead("Long", type, shortText, size));
    // The needed size is the recorded 12, and the whole record is consumed so the next call meets
    // the write's record in step.
    EXPECT_EQ(size, 12u);
    // The recorded refusal is returned although the player's own store would accept the write.
    EXPECT_FALSE(player.RegistryWriteInteger("W", 1));
    // With the file gone, the bytes below can only come from the recording.
    DeleteFile(file);
    Buffer replayed;
    EXPECT_TRUE(player.ReadBufferFromFile(file, replayed, false));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(replayed.GetData()), size_t(replayed.GetDataLen())),
              std::string("\x01\x00\x02", 3));
    // The recorded missing file replays as a failure.
    EXPECT_FALSE(player.ReadBufferFromFile(file + ".none", replayed, false));
    EXPECT_TRUE(player.RegistryReadInteger("B", value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(untouched->KeyExists(kKey));

    // After the recorded close: reads fail, writes succeed, nothing is consumed.
    player.mDemo.mClosing = true;
    // Saved to show that, once closing, calls leave the recording's read position where it was.
    int pos = player.mDemo.mBuffer.GetReadBitPos();
    EXPECT_FALSE(player.RegistryReadInteger("B", value));
    EXPECT_TRUE(player.RegistryWriteInteger("B", 1));
    EXPECT_FALSE(player.ReadBufferFromFile(file, replayed, false));
    EXPECT_EQ(player.mDemo.mBuffer.GetReadBitPos(), pos);
    // Without demo synchronisation the file itself is read.
    ASSERT_TRUE(WriteFileAtomically(file, "direct"));
    EXPECT_TRUE(player.ReadBufferFromFile(file, replayed, true));
    // "direct" is six bytes, read from disk with the recording not consulted.
    EXPECT_EQ(replayed.GetDataLen(), 6);
}

TEST_F(SettingsTest, LoadingProgressIsZeroUntilLoadingHasCompleted)
{
    // Neither started nor completed gives 0; started with a total of 0 gives 0 without dividing; 5
    // of 10 gives 0.5; 15 of 10 is capped at 1.0; completed gives 1.0 whatever the counts.
    struct Case {
        bool started;
        bool completed;
        int progress;
        int total;
        double expected;
    } cases[] = {{false, false, 5, 10, 0.0}, {true, false, 5, 0, 0.0}, {true, false, 5, 10, 0.5},
                 {true, false, 15, 10, 1.0}, {false, true, 0, 0, 1.0}};
    for (const Case& c : cases) {
        mApp.mLoadingThreadStarted = c.started;
        mApp.mLoadingCompleted = c.completed;
        mApp.mLoadingProgress = c.progress;
        mApp.mLoadingTotal = c.total;
        EXPECT_DOUBLE_EQ(mApp.GetLoadingProgress(), c.expected);
    }
}

} // namespace
} // namespace Jorl
