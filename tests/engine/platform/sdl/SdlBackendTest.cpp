// The SDL backend on SDL's dummy video driver: no display is needed.
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlTestEvents.h"

#include "engine/platform/system/Time.h"
#include "engine/platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace Jorl::Platform {
namespace {

namespace Push = SdlTestEvents;

// Proc is a plain function with no slot for user data, so it reaches the running test's log
// through this pointer; while it is null, dispatched messages are dropped.
std::vector<Message>* gLog = nullptr;

LResult Proc(WindowHandle w, uint32_t msg, WParam wp, LParam lp)
{
    if (gLog)
        gLog->push_back({w, msg, wp, lp});
    return 0;
}

// Each test gets its own backend. SetUp ends the test at once if SDL cannot start, and TearDown
// unhooks the log before the fixture, and the log with it, is destroyed.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest sets these; a direct run of the test gets them here.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Both calls pass overwrite 0, so a driver already named in the environment is kept; only
        // an unset variable becomes dummy.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        backend = SdlBackend::Create(error);
        ASSERT_TRUE(backend) << error;
        gLog = &log;
    }
    void TearDown() override { gLog = nullptr; }

    // Every window gets the shared Proc, so each message it dispatches lands in log; the title
    // carries a non-ASCII character through the wide-string path.
    WindowHandle MakeWindow(WindowKind kind)
    {
        WindowParams p;
        p.kind = kind;
        p.title = L"Caf\u00e9";
        p.proc = Proc;
        return backend->CreateWindow(p);
    }

    // The input and window messages that reached the procedure, SDL's own
    // start-up traffic left out.
    std::vector<Message> PumpInput()
    {
        // The log is emptied first so only this pump's dispatches count; the loop drains the whole
        // queue before anything is filtered.
        log.clear();
        Message m;
        while (backend->PeekMessage(m))
            backend->DispatchMessage(m);
        std::vector<Message> out;
        // Kept, in arrival order: keyboard messages from WM_KEYDOWN to WM_SYSCHAR, mouse messages
        // from WM_MOUSEMOVE to WM_MOUSEWHEEL, WM_CLOSE and WM_ENDSESSION.
        for (const Message& m : log)
            if ((m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) ||
                (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL) || m.message == WM_CLOSE ||
                m.message == WM_ENDSESSION)
                out.push_back(m);
        return out;
    }

    std::unique_ptr<SdlBackend> backend;
    std::vector<Message> log;
};

TEST_F(SdlBackendTest, FramedWindowHasAnExact1024By768ClientArea)
{
    WindowHandle w = MakeWindow(WindowKind::Framed);
    ASSERT_NE(w, kNoWindow);
    EXPECT_NE(backend->GetSdlWindow(w), nullptr);
    EXPECT_EQ(backend->GetClientRect(w), (WinRect{0, 0, 1024, 768}));
    // A new window starts hidden; only ShowWindow makes it visible.
    EXPECT_FALSE(backend->IsWindowVisible(w));
    backend->ShowWindow(w, ShowCommand::Show);
    EXPECT_TRUE(backend->IsWindowVisible(w));
    EXPECT_EQ(backend->GetWindowPlacement(w).state, ShowState::Normal);
    uint32_t icon[16 * 16] = {};
    EXPECT_TRUE(backend->SetWindowIcon(w, icon, 16, 16));
    backend->SetWindowTitle(w, L"Title");
    EXPECT_EQ(backend->GetWindowKind(w), WindowKind::Framed);

    // A message-only window has no SDL window behind it, so its client rect is the empty default.
    WindowHandle hidden = MakeWindow(WindowKind::MessageOnly);
    EXPECT_EQ(backend->GetSdlWindow(hidden), nullptr);
    EXPECT_EQ(backend->GetClientRect(hidden), (WinRect{}));

    DisplayMode desktop = backend->GetDesktopMode();
    EXPECT_GT(desktop.width, 0);
    EXPECT_GE(desktop.refreshRate, 0);
    // A full-screen window takes the desktop mode's size rather than 1024 x 768.
    WindowHandle full = MakeWindow(WindowKind::FullScreen);
    ASSERT_NE(full, kNoWindow);
    EXPECT_EQ(backend->GetClientRect(full), (WinRect{0, 0, desktop.width, desktop.height}));
}

TEST_F(SdlBackendTest, PushedSdlEventsArriveAsMessages)
{
    WindowHandle w = MakeWindow(WindowKind::Framed);
    backend->ShowWindow(w, ShowCommand::Show);
    // Drains the show and start-up traffic so the pump below sees only the pushed events.
    PumpInput();

    ASSERT_TRUE(Push::PushKey(*backend, w, "Left Ctrl", true));
    ASSERT_TRUE(Push::PushKey(*backend, w, "C", true));
    ASSERT_TRUE(Push::PushText(*backend, w, "c"));
    ASSERT_TRUE(Push::PushKey(*backend, w, "C", false));
    ASSERT_TRUE(Push::PushKey(*backend, w, "Left Ctrl", false));
    ASSERT_TRUE(Push::PushText(*backend, w, "\xC3\xA9"));
    ASSERT_TRUE(Push::PushKey(*backend, w, "Return", true));
    ASSERT_TRUE(Push::PushMouseMove(*backend, w, 300, 200));
    ASSERT_TRUE(Push::PushMouseButton(*backend, w, 1, true, 300, 200));
    ASSERT_TRUE(Push::PushMouseButton(*backend, w, 1, false, 300, 200));
    ASSERT_TRUE(Push::PushMouseButton(*backend, w, 1, true, 301, 200));
    ASSERT_TRUE(Push::PushMouseButton(*backend, w, 3, true, 301, 200));
    ASSERT_TRUE(Push::PushWheel(*backend, w, -1));
    ASSERT_TRUE(Push::PushCloseRequest(*backend, w));

    // Key messages carry a repeat count of 1 in lParam; a release adds the was-down and released
    // bits.
    const LParam down = 1;
    const LParam up = 1 | kKeyWasDownBit | kKeyReleasedBit;
    // Ctrl held with C yields character 3, the control code for C. The é text arrives as WM_CHAR
    // 0xE9 with a bare lParam of 1. Return gives its key-down and also character 13. The second
    // left press, at 301, falls within double-click range and becomes WM_LBUTTONDBLCLK, and the
    // right press still reports the held left button.
    std::vector<Message> expected = {
        {w, WM_KEYDOWN, VK_CONTROL, down},
        {w, WM_KEYDOWN, 'C', down},
        {w, WM_CHAR, 3, down},
        {w, WM_KEYUP, 'C', up},
        {w, WM_KEYUP, VK_CONTROL, up},
        {w, WM_CHAR, 0xE9, 1},
        {w, WM_KEYDOWN, VK_RETURN, down},
        {w, WM_CHAR, 13, down},
        {w, WM_MOUSEMOVE, 0, MakeLParam(300, 200)},
        {w, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(300, 200)},
        {w, WM_LBUTTONUP, 0, MakeLParam(300, 200)},
        {w, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(301, 200)},
        {w, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MakeLParam(301, 200)},
    };
    std::vector<Message> got = PumpInput();
    // The two extra messages are the wheel and the close request. The wheel is checked apart
    // because its wParam packs the delta: one notch down reads as -120.
    ASSERT_EQ(got.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<Message>(got.begin(), got.begin() + ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(got[expected.size()].message, WM_MOUSEWHEEL);
    EXPECT_EQ(WheelDelta(got[expected.size()].wParam), -120);
    EXPECT_EQ(got.back(), (Message{w, WM_CLOSE, 0, 0}));
}

// The main loop's wait on the real clock: a message posted from another
// thread ends it, and so does a wake; without either it lasts to its end.
// (A wait that missed them would run out its minute and fail.)
TEST_F(SdlBackendTest, AWaitForMessagesEndsWhenAnotherThreadPostsOrWakes)
{
    WindowHandle w = MakeWindow(WindowKind::Framed);
    ASSERT_NE(w, kNoWindow);
    PumpInput();
    // A 3 ms wait with nothing queued must time out and return false, and not before due; the
    // signed difference keeps the comparison right across a tick-count wrap.
    uint32_t due = GetTickCount() + 3;
    EXPECT_FALSE(backend->WaitForMessage(due));
    EXPECT_GE(int32_t(GetTickCount() - due), 0);

    // With post true a WM_USER is queued; with post false the thread only wakes the wait, which
    // then returns true while the queue stays empty.
    for (const bool post : {true, false}) {
        std::atomic<bool> waiting{false};
        std::thread other([&] {
            while (!waiting)
                std::this_thread::yield();
            // The 5 ms pause gives the main thread time to enter WaitForMessage before the post or
            // wake arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (post)
                backend->PostMessage(w, WM_USER, 7, 0);
            else
                backend->WakeWaiting();
        });
        waiting = true;
        due = GetTickCount() + 60'000;
        EXPECT_TRUE(backend->WaitForMessage(due)) << post;
        // Still short of a deadline a minute away, so the wait ended on the other thread's signal,
        // not on time.
        EXPECT_LT(int32_t(GetTickCount() - due), 0) << post;
        other.join();
        Message m;
        EXPECT_EQ(backend->PeekMessage(m) && m.message == WM_USER, post);
    }
}

TEST_F(SdlBackendTest, QuitEndsTheSessionForEveryWindow)
{
    WindowHandle a = MakeWindow(WindowKind::Framed);
    WindowHandle b = MakeWindow(WindowKind::MessageOnly);
    PumpInput();
    ASSERT_TRUE(Push::PushQuit());
    // Both windows, the message-only one included, receive WM_ENDSESSION with wParam 1, in the
    // order they were made.
    EXPECT_EQ(PumpInput(), (std::vector<Message>{{a, WM_ENDSESSION, 1, 0}, {b, WM_ENDSESSION, 1, 0}}));
}

TEST_F(SdlBackendTest, TerminationSignalEndsTheSession)
{
    WindowHandle w = MakeWindow(WindowKind::Framed);
    PumpInput();
    struct sigaction current{};
    // Reads the current SIGTERM handler without changing it. A default or ignored handler means
    // SDL installed none, and raising would then end the process or do nothing.
    sigaction(SIGTERM, nullptr, &current);
    if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)
        GTEST_SKIP() << "SDL installed no handler (SIGTERM was not at its default when it started)";
    raise(SIGTERM);
    EXPECT_EQ(PumpInput(), (std::vector<Message>{{w, WM_ENDSESSION, 1, 0}}));
}

TEST_F(SdlBackendTest, MessageBoxWithoutADisplayAnswersAtOnce)
{
    WindowHandle w = MakeWindow(WindowKind::Framed);
    // With no display the box returns at once with the negative answer of its buttons: No for
    // yes/no, Cancel for retry/cancel, OK when OK is the only button; kNoWindow is accepted as
    // owner.
    EXPECT_EQ(backend->MessageBox(w, L"Keep hardware acceleration?", L"Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(backend->MessageBox(w, L"Try again?", L"Error", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(backend->MessageBox(kNoWindow, L"Fatal", L"FATAL ERROR", MB_ICONERROR), IDOK);
}

TEST_F(SdlBackendTest, CursorsAndClipboard)
{
    MakeWindow(WindowKind::Framed);
    // Each cursor type from 0 to 13 goes through CursorShapeForType; these calls and the ones
    // below are checked only for returning.
    for (int type = 0; type <= 13; ++type)
        backend->SetCursor(CursorShapeForType(type));
    backend->ShowCursor(false);
    backend->ShowCursor(true);
    backend->AllowScreenSaver(true);
    backend->AllowScreenSaver(false);
    // The clipboard round trip must keep the accented characters intact.
    ASSERT_TRUE(backend->SetClipboardText(L"r\u00e9sum\u00e9"));
    EXPECT_EQ(backend->GetClipboardText(), L"r\u00e9sum\u00e9");
}

} // namespace
} // namespace Jorl::Platform
