/*
 * Exercises the headless window backend through a recording window procedure: injected input,
 * posted, sent and broadcast messages, timers, waits, closing, message boxes, geometry and
 * activation, clipboard and cursor. The fixture installs a virtual clock before the backend
 * exists, so timers, double-click timing and waits move only when a test advances that clock or
 * waits on it. Every window uses RecordingProc, which appends what it is given to the current
 * fixture's log through gLog; Pump peeks and dispatches until the queue is empty. gCloseResult
 * lets a test decide what the procedure returns for WM_CLOSE.
 */
#include "engine/platform/headless/HeadlessBackend.h"

#include "engine/platform/system/Time.h"

#include <gtest/gtest.h>

#include <thread>

namespace Jorl::Platform {
namespace {

using Type = InputEvent::Type;

// Every window of these tests logs what its procedure is given.
std::vector<Message>* gLog = nullptr;
LResult gCloseResult = -1; // -1: leave WM_CLOSE to the default handling

// Declared ahead so MakeWindow can name it before its definition below.
LResult RecordingProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);

class HeadlessTest : public ::testing::Test {
protected:
    // Points the procedure at this fixture's log and resets the close answer, so no state carries
    // over between tests.
    HeadlessTest()
    {
        gLog = &log;
        gCloseResult = -1;
    }
    // Cleared so that a message arriving after teardown is not written into a destroyed vector.
    ~HeadlessTest() override { gLog = nullptr; }

    // Windows default to framed and hidden; CreateWindow itself delivers WM_CREATE, as the log
    // holds it before any pump.
    WindowHandle MakeWindow(WindowKind kind = WindowKind::Framed, bool visible = false)
    {
        WindowParams p;
        p.kind = kind;
        p.title = L"Test";
        p.visible = visible;
        p.proc = RecordingProc;
        return backend.CreateWindow(p);
    }

    // Pumps and dispatches everything waiting; returns what was dispatched.
    std::vector<Message> Pump()
    {
        std::vector<Message> got;
        Message m;
        // Each message is recorded before it is dispatched, so the result lists what was
        // dispatched in order.
        while (backend.PeekMessage(m)) {
            got.push_back(m);
            backend.DispatchMessage(m);
        }
        return got;
    }

    std::vector<uint32_t> Numbers(const std::vector<Message>& ms)
    {
        std::vector<uint32_t> out;
        for (const Message& m : ms)
            out.push_back(m.message);
        return out;
    }

    // Member order matters: the clock exists before ScopedClock installs it, and both exist before
    // the backend; destruction runs in reverse, so the backend goes first.
    VirtualClock clock;
    ScopedClock scoped{clock};
    HeadlessBackend backend;
    std::vector<Message> log;
};

// WM_USER answers twice its wParam, which the SendMessage test reads back (21 gives 42).
LResult RecordingProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp)
{
    if (gLog)
        gLog->push_back({w, msg, wp, lp});
    if (msg == WM_CLOSE && gCloseResult >= 0)
        return gCloseResult;
    if (msg == WM_USER)
        return LResult(wp * 2);
    return 0;
}

TEST_F(HeadlessTest, InjectedInputReachesTheWindowProcedureInOrder)
{
    WindowHandle w = MakeWindow();
    ASSERT_NE(w, kNoWindow);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, WM_CREATE);
    log.clear();

    // The left Control key is reported as the generic VK_CONTROL, and the typed "c" with Control
    // held arrives as WM_CHAR 3.
    backend.Inject(w, InputEvent::KeyDown(VK_LCONTROL));
    backend.Inject(w, InputEvent::KeyDown('C'));
    backend.Inject(w, InputEvent::Typed("c"));
    backend.Inject(w, InputEvent::KeyUp('C'));
    backend.Inject(w, InputEvent::KeyUp(VK_LCONTROL));
    backend.Inject(w, InputEvent::MouseDown(MouseButton::Left, 40, 50));
    backend.Inject(w, InputEvent::MouseUp(MouseButton::Left, 40, 50));
    // 100 ms later and one pixel away, the second press still counts as a double click.
    clock.AdvanceMilliseconds(100);
    backend.Inject(w, InputEvent::MouseDown(MouseButton::Left, 41, 50));
    Pump();

    std::vector<Message> expected = {
        {w, WM_KEYDOWN, VK_CONTROL, 1},
        {w, WM_KEYDOWN, 'C', 1},
        {w, WM_CHAR, 3, 1},
        {w, WM_KEYUP, 'C', 1 | kKeyWasDownBit | kKeyReleasedBit},
        {w, WM_KEYUP, VK_CONTROL, 1 | kKeyWasDownBit | kKeyReleasedBit},
        {w, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(40, 50)},
        {w, WM_LBUTTONUP, 0, MakeLParam(40, 50)},
        {w, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(41, 50)},
    };
    EXPECT_EQ(log, expected);
    // Any injected input stamps the current tick as the last input time.
    EXPECT_EQ(backend.LastInputTime(), GetTickCount());
}

TEST_F(HeadlessTest, WindowTimerFollowsTheVirtualClock)
{
    WindowHandle w = MakeWindow();
    // Timer id 100 with a 10 ms period, and nothing due at the start.
    ASSERT_TRUE(backend.SetTimer(w, 100, 10));
    Pump();
    // Each row: advance the clock, then the number of WM_TIMER the pump gives.
    struct {
        uint32_t advanceMs;
        size_t timers;
    } steps[] = {{0, 0}, {9, 0}, {1, 1}, {0, 0}, {10, 1}, {35, 1}, {4, 0}, {6, 1}, {10, 1}};
    for (auto s : steps) {
        clock.AdvanceMilliseconds(s.advanceMs);
        std::vector<Message> got = Pump();
        SCOPED_TRACE(testing::Message() << "at " << GetTickCount());
        ASSERT_EQ(got.size(), s.timers);
        for (const Message& m : got)
            EXPECT_EQ(m, (Message{w, WM_TIMER, 100, 0}));
    }

    // Waiting input comes before a due tick.
    clock.AdvanceMilliseconds(10);
    backend.Inject(w, InputEvent::KeyDown('A'));
    // Input waiting in the queue is handed out before a timer tick that is also due.
    EXPECT_EQ(Numbers(Pump()), (std::vector<uint32_t>{WM_KEYDOWN, WM_TIMER}));

    EXPECT_TRUE(backend.KillTimer(w, 100));
    // A second kill of the same timer finds nothing and returns false.
    EXPECT_FALSE(backend.KillTimer(w, 100));
    clock.AdvanceMilliseconds(50);
    EXPECT_TRUE(Pump().empty());
}

// A wait for messages on the virtual clock moves the clock to its end,
// unless input given for an earlier tick comes first: then it ends there
// with the input queued. A message already waiting ends it at once.
TEST_F(HeadlessTest, AWaitForMessagesEndsWithTheInputThatComesFirst)
{
    WindowHandle w = MakeWindow();
    Pump();
    const uint32_t start = GetTickCount();
    // With nothing queued the wait returns false and the clock runs to its deadline.
    EXPECT_FALSE(backend.WaitForMessage(start + 40));
    EXPECT_EQ(GetTickCount(), start + 40);
    EXPECT_TRUE(Pump().empty());

    // Injected out of order: the mouse move for tick 70 first, then the key for tick 55.
    backend.InjectAt(start + 70, w, InputEvent::MouseMove(5, 6));
    backend.InjectAt(start + 55, w, InputEvent::KeyDown('A'));
    // The wait stops at the earliest scheduled input, 55, rather than its deadline of 100.
    EXPECT_TRUE(backend.WaitForMessage(start + 100));
    EXPECT_EQ(GetTickCount(), start + 55);
    EXPECT_EQ(Numbers(Pump()), (std::vector<uint32_t>{WM_KEYDOWN}));
    EXPECT_TRUE(backend.WaitForMessage(start + 100));
    EXPECT_EQ(GetTickCount(), start + 70);
    EXPECT_EQ(Numbers(Pump()), (std::vector<uint32_t>{WM_MOUSEMOVE}));

    // Input given for a tick already passed comes with the next pump.
    backend.InjectAt(start + 60, w, InputEvent::KeyUp('A'));
    EXPECT_EQ(Numbers(Pump()), (std::vector<uint32_t>{WM_KEYUP}));

    backend.PostMessage(w, WM_USER, 0, 0);
    // A posted message already waiting ends the wait at once, without moving the clock.
    EXPECT_TRUE(backend.WaitForMessage(start + 500));
    EXPECT_EQ(GetTickCount(), start + 70);
    Pump();
    // A wake makes the next wait return true at once, again leaving the clock at 70.
    backend.WakeWaiting();
    EXPECT_TRUE(backend.WaitForMessage(start + 500));
    EXPECT_EQ(GetTickCount(), start + 70);
    EXPECT_FALSE(backend.WaitForMessage(start + 80)) << "a wake ends one wait";
}

// Destroying a window drops its timers, and SetTimer on the destroyed handle is refused.
TEST_F(HeadlessTest, TimerGoesWithItsWindow)
{
    WindowHandle w = MakeWindow();
    backend.SetTimer(w, 100, 10);
    backend.DestroyWindow(w);
    clock.AdvanceMilliseconds(20);
    EXPECT_TRUE(Pump().empty());
    EXPECT_FALSE(backend.SetTimer(w, 100, 10));
}

TEST_F(HeadlessTest, MessagesPostedFromAnotherThreadArriveInOrder)
{
    WindowHandle w = MakeWindow();
    Pump();
    constexpr int kCount = 2000;
    // One thread posts while this one only peeks, without dispatching; the wParam values must come
    // back in posting order.
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i)
            backend.PostMessage(w, WM_USER + 1, WParam(i), 0);
    });
    std::vector<Message> got;
    while (got.size() < kCount) {
        Message m;
        if (backend.PeekMessage(m))
            got.push_back(m);
        else
            std::this_thread::yield();
    }
    poster.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(got[size_t(i)].wParam, WParam(i));
}

TEST_F(HeadlessTest, BroadcastReachesEveryWindowAndDestroyedWindowsGetNothing)
{
    WindowHandle a = MakeWindow();
    WindowHandle b = MakeWindow(WindowKind::MessageOnly);
    WindowHandle c = MakeWindow();
    Pump();
    backend.PostMessage(c, WM_USER + 2, 0, 0);
    // The broadcast reaches live windows, message-only ones included, in creation order.
    // Destroying c drops both the broadcast copy and the message posted to it directly.
    backend.PostMessage(kBroadcastWindow, WM_USER + 3, 5, 6);
    backend.DestroyWindow(c);
    log.clear();
    Pump();
    EXPECT_EQ(log, (std::vector<Message>{{a, WM_USER + 3, 5, 6}, {b, WM_USER + 3, 5, 6}}));
}

TEST_F(HeadlessTest, SendMessageAnswersWithTheProcedureResult)
{
    WindowHandle w = MakeWindow();
    // SendMessage returns the procedure's own result; a handle that names no window gives 0.
    EXPECT_EQ(backend.SendMessage(w, WM_USER, 21, 0), 42);
    EXPECT_EQ(backend.SendMessage(w + 100, WM_USER, 21, 0), 0);
}

TEST_F(HeadlessTest, AltF4ClosesThroughTheDefaultHandling)
{
    WindowHandle w = MakeWindow();
    backend.Inject(w, InputEvent::KeyDown(VK_LMENU));
    backend.Inject(w, InputEvent::KeyDown(VK_F4));
    // The procedure leaves everything to the default handling but logs it.
    Message m;
    while (backend.PeekMessage(m)) {
        backend.DispatchMessage(m);
        // Every message also goes through the default handling, which turns Alt+F4 into WM_CLOSE
        // and then destroys the window.
        backend.DefWindowProc(m.window, m.message, m.wParam, m.lParam);
    }
    EXPECT_FALSE(backend.IsWindow(w));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].message, WM_CLOSE);
    EXPECT_EQ(log.back().message, WM_DESTROY);
}

TEST_F(HeadlessTest, ClosingIsTheProcedureChoice)
{
    WindowHandle w = MakeWindow(WindowKind::Framed, true);
    // The procedure answers WM_CLOSE with 0, and this pump never calls the default handling, so
    // the window stays.
    gCloseResult = 0; // the engine keeps its window and shuts down later
    backend.Inject(w, InputEvent::Of(Type::CloseRequested));
    Pump();
    EXPECT_TRUE(backend.IsWindow(w));
    EXPECT_EQ(log.back().message, WM_CLOSE);
}

TEST_F(HeadlessTest, MessageBoxesTakeScriptedAnswersAndNeverWait)
{
    WindowHandle w = MakeWindow();
    // Scripted answers are used up in the order queued, one per box.
    backend.QueueMessageBoxAnswer(IDYES);
    backend.QueueMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(backend.MessageBox(w, L"Keep it?", L"Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(backend.MessageBox(w, L"Again?", L"Error", MB_RETRYCANCEL), IDRETRY);
    // Without a scripted answer every box declines.
    int unattended = 0;
    // A box shown from another thread is answered the same way and still recorded.
    std::thread other([&] { unattended = backend.MessageBox(kNoWindow, L"From a thread", L"Q", MB_YESNO); });
    other.join();
    EXPECT_EQ(unattended, IDNO);
    // A flag word with no button type shows OK, so the unattended answer is IDOK.
    EXPECT_EQ(backend.MessageBox(w, L"Fatal", L"FATAL ERROR", MB_ICONERROR), IDOK);

    std::vector<MessageBoxRecord> t = backend.MessageBoxTranscript();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].caption, L"Question");
    EXPECT_EQ(t[0].text, L"Keep it?");
    EXPECT_EQ(t[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(t[0].answer, IDYES);
    EXPECT_EQ(t[1].answer, IDRETRY);
    EXPECT_EQ(t[2].text, L"From a thread");
    EXPECT_EQ(t[3].answer, IDOK);
    // Caption, text, buttons in brackets, then the answer.
    EXPECT_EQ(DescribeMessageBox(t[0]), "Question: Keep it? [Yes/No] -> Yes");
}

TEST(MessageBoxButtons, DefaultAndUnattendedAnswers)
{
    // In these rows the unattended answer is Cancel when shown, else No, else the Enter answer. A
    // default-button flag past the last button falls back to the first button.
    struct {
        uint32_t flags;
        size_t buttons;
        int enterAnswer;
        int unattended;
    } rows[] = {
        {MB_OK, 1, IDOK, IDOK},
        {MB_OKCANCEL, 2, IDOK, IDCANCEL},
        {MB_YESNO, 2, IDYES, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, 2, IDNO, IDNO},
        {MB_RETRYCANCEL, 2, IDRETRY, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, 3, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, 3, IDABORT, IDABORT},
        {MB_YESNO | MB_DEFBUTTON3, 2, IDYES, IDNO}, // no third button: the first
        {0xE, 1, IDOK, IDOK},                       // unknown type shows OK
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.flags);
        EXPECT_EQ(MessageBoxButtons(r.flags).size(), r.buttons);
        EXPECT_EQ(MessageBoxDefaultButton(r.flags), r.enterAnswer);
        EXPECT_EQ(MessageBoxUnattendedAnswer(r.flags), r.unattended);
    }
}

TEST_F(HeadlessTest, FramedWindowIsCentredWithItsClientAreaExact)
{
    backend.SetWorkArea({0, 0, 1280, 1024});
    // Frame insets are left, top, right and bottom: 3, 22, 3, 3.
    backend.SetFrameInsets({3, 22, 3, 3});
    WindowHandle w = MakeWindow();
    // A framed window's client area defaults to 1024 by 768; the outer size adds the insets, 1024
    // + 6 = 1030 and 768 + 25 = 793.
    EXPECT_EQ(backend.GetClientRect(w), (WinRect{0, 0, 1024, 768}));
    WinRect outer = backend.GetWindowRect(w);
    EXPECT_EQ(outer.Width(), 1030);
    EXPECT_EQ(outer.Height(), 793);
    // Centred in the work area: (1280 - 1030) / 2 = 125.
    EXPECT_EQ(outer.left, (1280 - 1030) / 2);
    EXPECT_EQ(backend.ClientToScreen(w, {0, 0}), (WinPoint{outer.left + 3, outer.top + 22}));

    Pump();
    log.clear();
    // MoveWindow places the outer corner; WM_MOVE reports the client origin, 64 + 3 = 67 and 64 +
    // 22 = 86.
    backend.MoveWindow(w, 64, 64);
    Pump();
    EXPECT_EQ(log, (std::vector<Message>{{w, WM_MOVE, 0, MakeLParam(67, 86)}}));
    EXPECT_EQ(backend.GetWindowRect(w).left, 64);
    // The window was made hidden and moving it does not show it.
    EXPECT_EQ(backend.GetWindowPlacement(w).state, ShowState::Hidden);

    backend.SetWindowTitle(w, L"Caf\u00e9");
    EXPECT_EQ(backend.GetWindowInfo(w).title, L"Caf\u00e9");
    uint32_t icon[4] = {0xFF000000u, 0xFFFFFFFFu, 0, 0};
    // A 2 by 2 icon of packed 32-bit pixels.
    EXPECT_TRUE(backend.SetWindowIcon(w, icon, 2, 2));
    EXPECT_EQ(backend.GetWindowInfo(w).iconWidth, 2);
}

TEST_F(HeadlessTest, FullScreenWindowCoversTheDesktop)
{
    backend.SetDesktopMode({1920, 1200, 32, 0});
    WindowHandle w = MakeWindow(WindowKind::FullScreen);
    EXPECT_EQ(backend.GetClientRect(w), (WinRect{0, 0, 1920, 1200}));
    EXPECT_EQ(backend.GetWindowRect(w), (WinRect{0, 0, 1920, 1200}));
    // A refresh rate of 0 is kept, not replaced.
    EXPECT_EQ(backend.GetDesktopMode().refreshRate, 0); // unknown
}

TEST_F(HeadlessTest, ShowingMinimisingAndRestoringReportActivation)
{
    WindowHandle w = MakeWindow();
    Pump();
    log.clear();
    EXPECT_EQ(backend.GetActiveWindow(), kNoWindow);

    backend.ShowWindow(w, ShowCommand::Show);
    // Showing activates at once, before any pump.
    EXPECT_EQ(backend.GetActiveWindow(), w);
    EXPECT_TRUE(backend.IsWindowVisible(w));
    backend.ShowWindow(w, ShowCommand::Minimise);
    EXPECT_TRUE(backend.IsWindowMinimised(w));
    EXPECT_EQ(backend.GetWindowPlacement(w).state, ShowState::Minimised);
    backend.ShowWindow(w, ShowCommand::Restore);
    EXPECT_FALSE(backend.IsWindowMinimised(w));
    backend.ShowWindow(w, ShowCommand::Hide);
    Pump();
    // One entry per activation change and size change, in command order: show activates; minimise
    // sizes to minimised and deactivates; restore sizes back to 1024 by 768 and activates; hide
    // deactivates.
    EXPECT_EQ(Numbers(log), (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_SIZE, WM_ACTIVATEAPP, WM_SIZE, WM_ACTIVATEAPP,
                                                   WM_ACTIVATEAPP}));
    EXPECT_EQ(log[0].wParam, 1u);
    EXPECT_EQ(log[1].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(log[2].wParam, 0u);
    EXPECT_EQ(log[3].wParam, SIZE_RESTORED);
    EXPECT_EQ(log[3].lParam, MakeLParam(1024, 768));
    EXPECT_EQ(log[4].wParam, 1u);
    EXPECT_EQ(log[5].wParam, 0u);
    EXPECT_EQ(backend.GetActiveWindow(), kNoWindow);
}

TEST_F(HeadlessTest, RegisteredMessagesAreStablePerName)
{
    uint32_t a = backend.RegisterWindowMessage("NotifyProduct");
    // Names match regardless of case, so both spellings map to one number.
    uint32_t b = backend.RegisterWindowMessage("notifyproduct");
    uint32_t c = backend.RegisterWindowMessage("NotifyOther");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // An empty name registers nothing and returns 0.
    EXPECT_EQ(backend.RegisterWindowMessage(""), 0u);
}

TEST_F(HeadlessTest, PointerPositionCaptureAndRepaints)
{
    WindowHandle w = MakeWindow(WindowKind::Framed, true);
    backend.Inject(w, InputEvent::Of(Type::MouseEnter));
    backend.Inject(w, InputEvent::MouseMove(10, 20));
    EXPECT_EQ(backend.GetCursorPos(), (WinPoint{10, 20}));
    EXPECT_TRUE(backend.IsCursorInClient(w));
    // The client area is half-open: x = 1024 is one past the last column of a 1024-wide client.
    backend.Inject(w, InputEvent::MouseMove(1024, 20)); // right edge excluded
    EXPECT_FALSE(backend.IsCursorInClient(w));
    backend.Inject(w, InputEvent::MouseMove(5, 5));
    // After MouseLeave the pointer counts as outside even though its last position lies inside.
    backend.Inject(w, InputEvent::Of(Type::MouseLeave));
    EXPECT_FALSE(backend.IsCursorInClient(w));

    backend.SetCapture(w);
    EXPECT_EQ(backend.GetCapture(), w);
    // Losing focus releases the capture.
    backend.Inject(w, InputEvent::Of(Type::FocusLost));
    EXPECT_EQ(backend.GetCapture(), kNoWindow);

    Pump();
    log.clear();
    backend.Inject(w, InputEvent::Of(Type::Exposed));
    // Two exposures while nothing was pumped yield a single WM_PAINT.
    backend.Inject(w, InputEvent::Of(Type::Exposed));
    Pump();
    EXPECT_EQ(Numbers(log), (std::vector<uint32_t>{WM_PAINT}));
}

TEST_F(HeadlessTest, ClipboardAndCursor)
{
    // A wide string with a non-ASCII letter survives the round trip.
    EXPECT_TRUE(backend.SetClipboardText(L"crash report \u00fc"));
    EXPECT_EQ(backend.GetClipboardText(), L"crash report \u00fc");
    backend.SetCursor(CursorShapeForType(1));
    EXPECT_EQ(backend.CurrentCursor(), CursorShape::Hand);
    backend.ShowCursor(false);
    EXPECT_FALSE(backend.IsCursorShown());
    // The screen saver is not allowed until AllowScreenSaver(true) is called.
    EXPECT_FALSE(backend.IsScreenSaverAllowed());
    backend.AllowScreenSaver(true);
    EXPECT_TRUE(backend.IsScreenSaverAllowed());
}

TEST_F(HeadlessTest, UserDataSlot)
{
    WindowHandle w = MakeWindow();
    int owner = 0;
    EXPECT_EQ(backend.GetWindowUserData(w), nullptr);
    backend.SetWindowUserData(w, &owner);
    EXPECT_EQ(backend.GetWindowUserData(w), &owner);
    backend.DestroyWindow(w);
    // Destroying a window clears what its user-data slot reports.
    EXPECT_EQ(backend.GetWindowUserData(w), nullptr);
}

} // namespace
} // namespace Jorl::Platform
