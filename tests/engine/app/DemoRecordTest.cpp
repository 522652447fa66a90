// Demo recording and playback through the application: a scripted run with
// input, settings, clipboard, file reads and random numbers is recorded and
// played back; the record stream's layouts; the playback keys and dialogs.
#include "TestApp.h"

#include "engine/app/DemoDialogs.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/util/StringUtil.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/util/MersenneTwister.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::ScopedHomes;
using Testing::TestApp;

// A focus widget that logs the input it gets, with the update it came at,
// and runs a script after each update.
class ScriptWidget : public Widget {
public:
    // The widget takes focus and covers 1024×768, so every injected key and mouse event reaches
    // it.
    explicit ScriptWidget(JorlAppBase& app) : mApp(app)
    {
        mWantsFocus = true;
        Resize(0, 0, 1024, 768);
    }
    // Each entry is prefixed with the update count, so the recorded and played logs must agree on
    // timing as well as content.
    void Log(const std::string& entry) { mLog.push_back(std::to_string(mApp.mUpdateCount) + " " + entry); }
    // The script runs once per update, after the base widget's update.
    void Update() override
    {
        Widget::Update();
        if (mScript)
            mScript();
    }
    void KeyDown(int key) override { Log("down " + std::to_string(key)); }
    void KeyUp(int key) override { Log("up " + std::to_string(key)); }
    void KeyChar(uint16_t c) override { Log("char " + std::to_string(c)); }
    void MouseWheel(int notches) override { Log("wheel " + std::to_string(notches)); }
    void MouseMove(int x, int y) override { Log("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDrag(int x, int y) override { Log("drag " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDownCode(int x, int y, int code) override
    {
        Log("press " + std::to_string(code) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUpCode(int x, int y, int code) override
    {
        Log("release " + std::to_string(code) + " " + std::to_string(x) + "," + std::to_string(y));
    }

    JorlAppBase& mApp;
    std::vector<std::string> mLog;
    std::function<void()> mScript;
};

struct RunResult {
    std::vector<std::string> log;
    int updates = 0;
    bool storeWritten = false;
};

// What differs between the recorded run and its playback: the clock the
// seed comes from, the clipboard, the stored setting and the file.
struct World {
    uint64_t clockStart;
    std::string clipboard;
    int storedLevel;
    bool fileExists;
};

// Builds an application that records to, or plays from, run.dmo in folder. The clock start,
// clipboard, stored Level and data file come from world. Input is injected only while recording,
// and closing comes at update 70. The outside reads at 15, 25, 35 and 40 run in both modes, so a
// playback has to return the recorded values.
RunResult RunScripted(const std::string& folder, bool record, const World& world)
{
    VirtualClock clock(world.clockStart);
    ScopedClock scope(clock);
    const std::string dataFile = folder + "/outside.txt";
    if (world.fileExists)
        WriteFileAtomically(dataFile, "from the file");
    else
        DeleteFile(dataFile);

    RunResult result;
    auto store = std::make_unique<MemorySettingsStore>();
    // A raw view is kept because the store moves into the application. It is read before the
    // application is destroyed at the end of this function.
    MemorySettingsStore* storeView = store.get();
    store->WriteDword("SOFTWARE\\Jorl\\DemoTest", "Level", uint32_t(world.storedLevel));
    TestApp app;
    // The key "Jorl\DemoTest" is read from "SOFTWARE\Jorl\DemoTest" in the store, where Level was
    // seeded above.
    app.SetString("RegistryKey", L"Jorl\\DemoTest");
    app.SetSettingsStore(std::move(store));
    app.mCommandLineArgs = {record ? "-record" : "-play", "-demofile=" + folder + "/run.dmo"};
    app.Init();
    app.Headless().SetClipboardText(StringToWString(world.clipboard));

    ScriptWidget widget(app);
    app.mWidgetManager->AddWidget(&widget);
    app.mWidgetManager->SetFocus(&widget);
    HeadlessBackend& backend = app.Headless();
    const WindowHandle window = app.mMainWindow;
    widget.mScript = [&] {
        const int u = app.mUpdateCount;
        if (!app.mDemo.mPlaying) {
            // The user's input, as the window system reports it.
            if (u == 5)
                backend.Inject(window, InputEvent::MouseMove(100, 100));
            if (u == 8)
                backend.Inject(window, InputEvent::MouseDown(MouseButton::Left, 100, 100));
            if (u == 9)
                backend.Inject(window, InputEvent::MouseUp(MouseButton::Left, 100, 100));
            if (u == 12) {
                backend.Inject(window, InputEvent::KeyDown('Q'));
                backend.Inject(window, InputEvent::Typed("q"));
                backend.Inject(window, InputEvent::KeyUp('Q'));
            }
            if (u == 20)
                backend.Inject(window, InputEvent::Wheel(-2));
            if (u == 30)
                backend.Inject(window, InputEvent::MouseMove(400, 300));
            if (u == 70)
                backend.PostMessage(window, WM_CLOSE, 0, 0);
        } else if (u == 400) {
            // A playback should close from its own recorded close. This post only stops a run that
            // never does.
            backend.PostMessage(window, WM_CLOSE, 0, 0); // a playback that never closes
        }
        if (u == 15) {
            int level = -1;
            bool read = app.RegistryReadInteger("Level", level);
            widget.Log("level " + std::to_string(read) + " " + std::to_string(level));
            widget.Log("clipboard " + app.GetClipboardText());
        }
        if (u == 25) {
            Buffer buffer;
            bool read = app.ReadBufferFromFile(dataFile, buffer, false);
            // An empty buffer may give no data pointer, so an empty literal stands in before the
            // string is built.
            std::string text(reinterpret_cast<const char*>(buffer.GetData() ? buffer.GetData() : (const uint8_t*)""),
                             size_t(buffer.GetDataLen()));
            widget.Log("file " + std::to_string(read) + " " + text);
        }
        if (u == 35)
            widget.Log("random " + std::to_string(RandomInt(1000000)) + " " + std::to_string(RandomInt(1000000)));
        if (u == 40)
            widget.Log("write " + std::to_string(app.RegistryWriteInteger("Level", 7)));
    };
    app.Run();
    result.log = widget.mLog;
    result.updates = app.mUpdateCount;
    uint32_t level = 0;
    // Only a Level of 7 counts as written, so the seeded value alone does not count.
    result.storeWritten = storeView->ReadDword("SOFTWARE\\Jorl\\DemoTest", "Level", level) && level == 7;
    app.mWidgetManager->RemoveWidget(&widget);
    return result;
}

TEST(DemoRecordTest, APlaybackRepeatsTheRecordedRunWithItsOutsideValues)
{
    ScopedHomes homes;
    // Every outside value differs between the two worlds, so matching logs show the playback used
    // the recorded ones.
    RunResult recorded = RunScripted(homes.Path(), true, {1'000'000'000ull, "copied text", 3, true});
    RunResult played = RunScripted(homes.Path(), false, {9'000'000'000ull, "other text", 99, false});

    EXPECT_EQ(played.log, recorded.log);
    EXPECT_EQ(played.updates, recorded.updates);
    // The values seen are the recorded world's.
    auto has = [&](const std::string& entry) {
        return std::find(recorded.log.begin(), recorded.log.end(), entry) != recorded.log.end();
    };
    EXPECT_TRUE(has("15 level 1 3"));
    EXPECT_TRUE(has("15 clipboard copied text"));
    EXPECT_TRUE(has("25 file 1 from the file"));
    EXPECT_TRUE(has("40 write 1"));
    EXPECT_TRUE(recorded.storeWritten);
    // A playback never writes the settings store.
    EXPECT_FALSE(played.storeWritten);
    bool pressed = false;
    // Code 1 at 100,100 is the left press injected at update 8.
    for (const std::string& entry : recorded.log)
        pressed = pressed || entry.find("press 1 100,100") != std::string::npos;
    EXPECT_TRUE(pressed);
}

// A playing application over a hand-written stream.
class PlaybackTest : public testing::Test {
protected:
    // Playing is set without Init, and the widget takes focus so applied records land in its log.
    PlaybackTest()
    {
        mApp.mDemo.mPlaying = true;
        mApp.mWidgetManager->AddWidget(&mWidget);
        mApp.mWidgetManager->SetFocus(&mWidget);
    }
    ~PlaybackTest() override { mApp.mWidgetManager->RemoveWidget(&mWidget); }

    // Loads a fresh stream, resets the last record's update to 0 and asks for a header first, then
    // applies every record due now.
    void Play(const Buffer& stream)
    {
        mApp.mDemo.mBuffer.Clear();
        mApp.mDemo.mBuffer.SetData(stream.GetData(), stream.GetDataLen());
        mApp.mDemo.mLastUpdate = 0;
        mApp.mDemo.mNeedHeader = true;
        mApp.PlayDemoCommands();
    }
    // A long record header is a 4-bit delta from the previous record's update, a 0 bit choosing
    // the long form, and a 5-bit command.
    static void Long(Buffer& b, int delta, int command)
    {
        b.WriteBits(delta, 4);
        b.WriteBits(0, 1);
        b.WriteBits(command, 5);
    }

    ScopedHomes mHomes;
    TestApp mApp;
    ScriptWidget mWidget{mApp};
};

TEST_F(PlaybackTest, RecordsDueNowAreAppliedAndTheNextWaitsForItsUpdate)
{
    Buffer b;
    Long(b, 0, DEMO_KEY_CHAR);
    b.WriteBits(0, 1); // an 8-bit character, as older recordings hold
    b.WriteBits('x', 8);
    Long(b, 0, DEMO_KEY_CHAR);
    b.WriteBits(1, 1);
    // 0x263A is 9786 in the log. The 0 bit before 'x' selects the 8-bit form.
    b.WriteBits(0x263A, 16);
    Long(b, 0, DEMO_MOUSE_WHEEL);
    b.WriteBits(-3, 8);
    // Reading this header sets the last update to 0 + 3. The key-down itself waits until update 3.
    Long(b, 3, DEMO_KEY_DOWN);
    b.WriteBits('K', 8);
    // The close falls due at 3 + 2 = 5, which gives the two more updates allowed below.
    Long(b, 2, DEMO_CLOSE); // its header ends the stream
    Play(b);
    EXPECT_EQ(mWidget.mLog, (std::vector<std::string>{"0 char 120", "0 char 9786", "0 wheel -3"}));
    EXPECT_EQ(mApp.mDemo.mLastUpdate, 3);
    // Updates run up to the update of the next record, which comes first.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(mApp.TryUpdateFrame());
    EXPECT_FALSE(mApp.TryUpdateFrame());
    mApp.PlayDemoCommands();
    EXPECT_EQ(mWidget.mLog.back(), "3 down 75");
    // The last record, with nothing after its header, still comes.
    EXPECT_TRUE(mApp.TryUpdateFrame());
    EXPECT_TRUE(mApp.TryUpdateFrame());
    EXPECT_FALSE(mApp.TryUpdateFrame());
    mApp.PlayDemoCommands();
    EXPECT_TRUE(mApp.mClosing);
    // The stream is over (only the last byte's filling is left): the run
    // holds at the last record's update.
    mApp.mClosing = false;
    mApp.PlayDemoCommands();
    EXPECT_FALSE(mApp.TryUpdateFrame());
    EXPECT_EQ(mWidget.mLog.size(), 4u);
}

TEST_F(PlaybackTest, PlayedMovesSetTheApplicationsMousePositionAsLiveOnesDo)
{
    Buffer b;
    Long(b, 0, DEMO_MOUSE_POSITION);
    // Absolute coordinates take 12 bits each. The following short move adds (5, −7), giving
    // 305,193.
    b.WriteBits(300, 12);
    b.WriteBits(200, 12);
    b.WriteBits(0, 4); // a short move by (5, -7)
    b.WriteBits(1, 1);
    b.WriteBits(DEMO_SHORT_MOUSE_MOVE, 1);
    b.WriteBits(5, 6);
    b.WriteBits(-7, 6);
    Play(b);
    EXPECT_EQ(mWidget.mLog.back(), "0 move 305,193");
    // The game's cursor is drawn at the application's position.
    EXPECT_EQ(mApp.mMouseX, 305);
    EXPECT_EQ(mApp.mMouseY, 193);
}

TEST_F(PlaybackTest, UpdatesWaitForTheRecordDueAndForTheRecordedLoadingState)
{
    Buffer b;
    // Loading completes at update 2 and a filler follows at 5, so updates 0 and 1 run before the
    // record blocks.
    Long(b, 2, DEMO_LOADING_COMPLETED);
    Long(b, 3, DEMO_FILLER);
    Play(b);
    // Update 0 -> 1 -> 2 run; at 2 the record is due and must be applied first.
    EXPECT_TRUE(mApp.TryUpdateFrame());
    EXPECT_TRUE(mApp.TryUpdateFrame());
    EXPECT_FALSE(mApp.TryUpdateFrame());
    mApp.PlayDemoCommands();
    EXPECT_TRUE(mApp.mDemo.mLoadingCompleted);
    // Recorded as finished, but the loading here has not: the run waits.
    EXPECT_FALSE(mApp.TryUpdateFrame());
    // The recorded loading state is only reached when local loading is also done. Both must agree
    // before updates continue.
    mApp.mLoadingDone = true;
    EXPECT_TRUE(mApp.TryUpdateFrame());
    EXPECT_TRUE(mApp.mLoadingCompleted);
}

TEST_F(PlaybackTest, ARecordOfOutsideDataNobodyTookIsPassedOverWhole)
{
    Buffer b;
    // Neither record is asked for by any code, so each is skipped by its stored length and the
    // key-down after them still arrives. The registry read is a 1 bit, type, length 4 and value.
    Long(b, 0, DEMO_SYNC_BUFFER);
    b.WriteLong(3);
    b.WriteBytes("abc", 3);
    Long(b, 0, DEMO_REGISTRY_READ);
    b.WriteBits(1, 1);
    b.WriteLong(REG_DWORD);
    b.WriteLong(4);
    b.WriteLong(12345);
    Long(b, 0, DEMO_KEY_DOWN);
    b.WriteBits('Z', 8);
    Play(b);
    EXPECT_EQ(mWidget.mLog, std::vector<std::string>{"0 down 90"});
}

TEST_F(PlaybackTest, SynchronisedValuesComeFromTheStream)
{
    Buffer b;
    Long(b, 0, DEMO_SYNC_BUFFER); // a string record: u16 length, bytes
    // A length of 4 covers the 16-bit string length 2 plus "hi".
    b.WriteLong(4);
    b.WriteString("hi");
    Long(b, 0, DEMO_SYNC_BUFFER); // a bool
    b.WriteLong(1);
    b.WriteByte(1);
    Long(b, 0, DEMO_SYNC_BUFFER); // a length far beyond the stream
    b.WriteLong(0x7FFFFFF0);
    b.WriteBytes("xyz", 3);
    // The stream goes straight into the buffer. Each sync call reads its own header.
    mApp.mDemo.mBuffer.SetData(b.GetData(), b.GetDataLen());

    std::string text = "live";
    mApp.SyncDemoString(text);
    EXPECT_EQ(text, "hi");
    bool flag = false;
    mApp.SyncDemoBool(flag);
    EXPECT_TRUE(flag);
    Buffer damaged;
    mApp.SyncDemoBuffer(damaged);
    // Only the 3 bytes present are taken, and the stream is then at its end.
    EXPECT_EQ(damaged.GetDataLen(), 3);
    EXPECT_TRUE(mApp.mDemo.mBuffer.AtEnd());

    // Once the window was closed, values are left alone.
    mApp.mDemo.mClosing = true;
    text = "kept";
    mApp.SyncDemoString(text);
    EXPECT_EQ(text, "kept");
}

TEST(DemoRecordTest, TheStreamHoldsFillersRelativeAndAbsoluteMoves)
{
    ScopedHomes homes;
    TestApp app;
    app.mDemo.mRecording = true;
    app.mDemo.mFileName = homes.Path() + "/moves.dmo";
    auto move = [&](int x, int y) {
        app.mDeferredMessages.push_back({app.mMainWindow, WM_MOUSEMOVE, 0, MakeLParam(x, y)});
        app.ProcessDeferredMessages(true);
    };
    // The first move sets the position that relative moves start from.
    move(40, 40);
    struct Case {
        int x, y;
        bool isShort;
    } cases[] = {{71, 9, true}, {40, 40, true}, {72, 40, false}, {72, 40, false}};
    // 40 updates later: two fillers and the header with 10.
    app.mUpdateCount = 40;
    // The current write position is kept so that only the new records are read back.
    size_t before = size_t(app.mDemo.mBuffer.GetWriteBitPos());
    for (const Case& c : cases)
        move(c.x, c.y);

    Buffer& s = app.mDemo.mBuffer;
    s.SetReadBitPos(int(before));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.ReadBits(4, false), 15);
        EXPECT_EQ(s.ReadBits(1, false), 0);
        EXPECT_EQ(s.ReadBits(5, false), DEMO_FILLER);
    }
    EXPECT_EQ(s.ReadBits(4, false), 10);
    EXPECT_EQ(s.ReadBits(1, false), 1); // (31, -31): short
    EXPECT_EQ(s.ReadBits(1, false), DEMO_SHORT_MOUSE_MOVE);
    EXPECT_EQ(s.ReadBits(6, true), 31);
    EXPECT_EQ(s.ReadBits(6, true), -31);
    // Back by (-31, 31), short again; then (32, 0) is absolute; then no move at all.
    EXPECT_EQ(s.ReadBits(4, false), 0);
    EXPECT_EQ(s.ReadBits(1, false), 1);
    EXPECT_EQ(s.ReadBits(1, false), 0);
    EXPECT_EQ(s.ReadBits(6, true), -31);
    EXPECT_EQ(s.ReadBits(6, true), 31);
    EXPECT_EQ(s.ReadBits(4, false), 0);
    EXPECT_EQ(s.ReadBits(1, false), 0);
    EXPECT_EQ(s.ReadBits(5, false), DEMO_MOUSE_POSITION);
    EXPECT_EQ(s.ReadBits(12, false), 72);
    EXPECT_EQ(s.ReadBits(12, false), 40);
    EXPECT_TRUE(s.AtEnd());
}

TEST(DemoRecordTest, ThePlaybackKeysSteerTheReplay)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    app.mDemo.mPlaying = true;
    app.mDemo.mLength = 100000;
    app.mUpdateCount = 500;
    struct Case {
        char key;
        int target;
    } targets[] = {{'0', 100000}, {'4', 88000}, {'5', 91000}, {'6', 94000}, {'7', 97000}, {'8', 99000}, {'9', 99500}};
    for (const Case& c : targets) {
        app.DemoPlaybackKey(WParam(c.key));
        EXPECT_EQ(app.mDemo.mTargetUpdate, c.target) << c.key;
    }
    // 'n' aims one update ahead, 500 + 1, and asks for a draw.
    app.DemoPlaybackKey('n');
    EXPECT_EQ(app.mDemo.mTargetUpdate, 501);
    EXPECT_TRUE(app.mDemo.mDrawRequest);
    app.DemoPlaybackKey('+');
    app.DemoPlaybackKey('+');
    // Each '+' multiplies the speed by 1.5 (1.5² = 2.25) and '-' divides by it. '=' sets 1.
    EXPECT_DOUBLE_EQ(app.mSpeedFactor, 2.25);
    app.DemoPlaybackKey('-');
    EXPECT_DOUBLE_EQ(app.mSpeedFactor, 1.5);
    app.DemoPlaybackKey('=');
    EXPECT_DOUBLE_EQ(app.mSpeedFactor, 1.0);
    app.DemoPlaybackKey('P');
    EXPECT_TRUE(app.mDemo.mPaused);
    app.DemoPlaybackKey('p');
    EXPECT_FALSE(app.mDemo.mPaused);
    app.DemoPlaybackKey('m');
    EXPECT_TRUE(app.mDemo.mRunToEnd);

    app.SetMusicVolume(0.6);
    app.SetSfxVolume(0.0);
    app.mDemo.mSavedSfxVolume = 0.4;
    // 's' exchanges the current volumes with the saved ones: music drops to 0 and sound effects
    // take the saved 0.4. 'S' brings 0.6 and 0.0 back.
    app.DemoPlaybackKey('s');
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.4);
    app.DemoPlaybackKey('S');
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.0);
    app.Shutdown();
}

TEST(DemoRecordTest, ATargetBehindTheReplayIsIgnored)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    app.mDemo.mPlaying = true;
    app.mDemo.mLength = 1000;
    app.mUpdateCount = 900;
    app.mDemo.mLastUpdate = 100000; // nothing due
    // 5 s before the end of 1000 is update 500, behind the current 900, so the target is ignored
    // and the step moves at most one update forward.
    app.DemoPlaybackKey('9'); // 5 s before the end: update 500
    app.ProcessTimedStep(true);
    EXPECT_GE(app.mUpdateCount, 900);
    EXPECT_LE(app.mUpdateCount, 901);
}

TEST(DemoRecordTest, JumpTimesAndMarkerItems)
{
    struct Case {
        const char* text;
        long long seconds;
    } cases[] = {{"1:02:03", 3723}, {"1:30", 90}, {"2", 2}, {"", 0}, {"x", 0}, {"1::5", 3605},
                 {"99999999999999999999:99", (LLONG_MAX / 64)}};
    // Missing fields count as 0, so "1::5" is 3605 s. Text without digits gives 0, and an
    // overflowing number stops at LLONG_MAX / 64.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDemoJumpTime(c.text), c.seconds) << c.text;
    // 1:02:03 is 3724 s before the end with the extra second: 372,400 updates.
    EXPECT_EQ(DemoJumpTarget(3723, 1'000'000, 10), 627'600);
    // The 3725 s between the marker at 100 and update 372,600 shows as 01:02:05.
    EXPECT_EQ(FormatDemoMarkerItem({"Boss", 100}, 100 + 3725 * 100, 10), L"Boss (01:02:05)");

    // Only markers after update 100 are listed, so "past" and "now" are dropped. "ahead" is shown
    // with (1000 − 150) / 100 = 8.5 s, cut down to 8.
    DemoMarkerListDialog list({{"past", 50}, {"now", 100}, {"ahead", 150}, {"later", 300}}, 100, 1000, 10);
    ASSERT_EQ(list.mItems.size(), 2u);
    EXPECT_EQ(list.mItems[0].mText, L"ahead (00:00:08)");
    Rect area = list.ListRect();
    // A press on the second row selects item 1. Only the press passed true finishes, with that
    // row's update, 300.
    list.MouseDown(area.mX + 5, area.mY + list.mRowHeight + 2, false);
    EXPECT_EQ(list.mSelected, 1);
    EXPECT_FALSE(list.mDone);
    list.MouseDown(area.mX + 5, area.mY + list.mRowHeight + 2, true);
    EXPECT_TRUE(list.mDone);
    EXPECT_EQ(list.mChosenUpdate, 300);
}

TEST(DemoRecordTest, TheJumpDialogTakesTypedTimeAndKeepsIt)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.SetSettingsStore(std::make_unique<MemorySettingsStore>());
    app.SetString("RegistryKey", L"Jorl\\Jump");
    app.Init();
    app.mDemo.mPlaying = true;
    app.mDemo.mLength = 100000;
    // The stored "9:99" is the text the dialog opens with.
    app.GetSettingsStore()->WriteString("SOFTWARE\\Jorl\\Jump", "DemoJumpTime", "9:99");

    HeadlessBackend& backend = app.Headless();
    // The text shown is selected: typing replaces it.
    backend.Inject(app.mMainWindow, InputEvent::Typed("1:3"));
    backend.Inject(app.mMainWindow, InputEvent::KeyDown(VK_BACK));
    backend.Inject(app.mMainWindow, InputEvent::Typed("30"));
    backend.Inject(app.mMainWindow, InputEvent::KeyDown(VK_RETURN));
    app.ShowDemoJumpDialog();
    // "1:30" is 90 s. With the extra second that makes 91 s, so the target is 100000 − 9100.
    EXPECT_EQ(app.mDemo.mTargetUpdate, 100000 - 91 * 100);
    std::string kept;
    EXPECT_TRUE(app.GetSettingsStore()->ReadString("SOFTWARE\\Jorl\\Jump", "DemoJumpTime", kept));
    EXPECT_EQ(kept, "1:30");
    EXPECT_FALSE(app.mPopupOpen);

    // Escape cancels: nothing changes.
    app.mDemo.mTargetUpdate = 0;
    backend.Inject(app.mMainWindow, InputEvent::Typed("5"));
    backend.Inject(app.mMainWindow, InputEvent::KeyDown(VK_ESCAPE));
    app.ShowDemoJumpDialog();
    EXPECT_EQ(app.mDemo.mTargetUpdate, 0);
    EXPECT_TRUE(app.GetSettingsStore()->ReadString("SOFTWARE\\Jorl\\Jump", "DemoJumpTime", kept));
    EXPECT_EQ(kept, "1:30");
}

TEST(DemoRecordTest, TheLoadingRecordComesBeforeWhatItsHookReads)
{
    // A hook that reads a setting when loading has completed.
    struct HookApp : TestApp {
        void OnLoadingCompleted() override
        {
            int value = 0;
            RegistryReadInteger("Level", value);
        }
    };
    ScopedHomes homes;
    HookApp app;
    app.SetSettingsStore(std::make_unique<MemorySettingsStore>());
    app.mRegistryKey = "Jorl\\Hook";
    app.mDemo.mRecording = true;
    app.mDemo.mFileName = homes.Path() + "/hook.dmo";
    app.mLoadingDone = true;
    ASSERT_TRUE(app.TryUpdateFrame());
    Buffer& s = app.mDemo.mBuffer;
    // Each header's first 5 bits are the delta and the form bit. The 5 bits after them are the
    // command, so the loading record precedes the hook's registry read.
    s.SeekFront();
    s.ReadBits(5, false);
    EXPECT_EQ(s.ReadBits(5, false), DEMO_LOADING_COMPLETED);
    s.ReadBits(5, false);
    EXPECT_EQ(s.ReadBits(5, false), DEMO_REGISTRY_READ);
}

TEST(DemoRecordTest, APlaybackWhoseSoundWasNeverToggledKeepsTheVolumes)
{
    ScopedHomes homes;
    TestApp app;
    app.mDemo.mPlaying = true;
    app.mMusicVolume = 0.7;
    app.mSfxVolume = 0.6;
    // Shutting down a playback whose sound was never toggled leaves both volumes as they were.
    app.Shutdown();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.7);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.6);
}

TEST(DemoRecordTest, TheCrashHandlingSeesTheApplicationAsItsDemoChannel)
{
    ScopedHomes homes;
    {
        TestApp app;
        // Building the application makes it the global demo channel, and destroying it clears the
        // channel to null.
        EXPECT_EQ(GetDemoChannel(), static_cast<DemoChannel*>(&app));
        app.mDemo.mRecording = true;
        app.mDemo.mFileName = homes.Path() + "/crash.dmo";
        EXPECT_TRUE(GetDemoChannel()->IsRecordingDemo());
        EXPECT_EQ(GetDemoChannel()->GetDemoFileName(), app.mDemo.mFileName);
        GetDemoChannel()->StopDemo();
        EXPECT_FALSE(app.mDemo.mRecording);
    }
    EXPECT_EQ(GetDemoChannel(), nullptr);
}

} // namespace
} // namespace Jorl
