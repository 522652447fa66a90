#pragma once
// The window system for tests: nothing is shown; tests inject what a window
// system would report, read back window states, script message-box answers
// and read a transcript of the boxes. Time is whatever clock is installed
// (a VirtualClock under test), so window timers follow it.
#include "engine/platform/window/Backend.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/headless/HeadlessPresenter.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace Jorl::Platform {

class HeadlessBackend final : public Backend {
public:
    struct WindowInfo {
        WindowKind kind = WindowKind::Framed;
        std::wstring title;
        int clientX = 0; // client origin on the screen
        int clientY = 0;
        int clientWidth = 0;
        int clientHeight = 0;
        bool visible = false;
        bool minimised = false;
        bool maximised = false;
        int iconWidth = 0;
        int iconHeight = 0;
        std::vector<uint32_t> icon; // ARGB, row by row
    };

    HeadlessBackend();
    ~HeadlessBackend() override;

    const char* Name() const override { return "headless"; }

    // What the window system would report about a window; becomes messages at once.
    void Inject(WindowHandle window, const InputEvent& event);
    // The same, reported when the tick count reaches `tick`: a wait for
    // messages (WaitForMessage) ends there, and a pump at or after it
    // delivers it.
    void InjectAt(uint32_t tick, WindowHandle window, const InputEvent& event);
    void SetDesktopMode(const DisplayMode& mode);
    void SetWorkArea(const WinRect& area) { mWorkArea = area; }
    void SetFrameInsets(const FrameInsets& insets) { mInsets = insets; }
    WindowInfo GetWindowInfo(WindowHandle window) const;

    // Answers for the next boxes, in order. Without one a box gets the
    // answer that declines (MessageBoxUnattendedAnswer).
    void QueueMessageBoxAnswer(int answer);
    std::vector<MessageBoxRecord> MessageBoxTranscript() const;

    CursorShape CurrentCursor() const { return mCursor; }
    bool IsCursorShown() const { return mCursorShown; }

    void ShowWindow(WindowHandle window, ShowCommand command) override;
    void SetWindowTitle(WindowHandle window, const std::wstring& title) override;
    bool SetWindowIcon(WindowHandle window, const uint32_t* argb, int width, int height) override;
    void MoveWindow(WindowHandle window, int x, int y) override;
    WinRect GetWindowRect(WindowHandle window) const override;
    WinRect GetClientRect(WindowHandle window) const override;
    WinPoint ClientToScreen(WindowHandle window, WinPoint point) const override;
    FrameInsets GetFrameInsets(WindowHandle window) const override;
    WindowPlacement GetWindowPlacement(WindowHandle window) const override;
    WindowHandle GetActiveWindow() const override { return mActive; }
    bool IsWindowMinimised(WindowHandle window) const override;
    bool IsWindowVisible(WindowHandle window) const override;
    void SetForegroundWindow(WindowHandle window) override;
    DisplayMode GetDesktopMode() const override { return mDesktop; }
    WinRect GetWorkArea() const override { return mWorkArea; }
    void SetCursor(CursorShape shape) override { mCursor = shape; }
    void ShowCursor(bool show) override { mCursorShown = show; }
    void AllowScreenSaver(bool allow) override { mScreenSaverAllowed = allow; }
    bool IsScreenSaverAllowed() const { return mScreenSaverAllowed; }
    // What the system reports of its screen saver; a time-out of 0 reports nothing.
    void SetScreenSaver(int timeoutSeconds, bool enabled, bool running)
    {
        mScreenSaverTimeout = timeoutSeconds;
        mScreenSaverEnabled = enabled;
        mScreenSaverRunning = running;
    }
    bool GetScreenSaverTimeout(int& seconds, bool& enabled) const override
    {
        if (mScreenSaverTimeout <= 0)
            return false;
        seconds = mScreenSaverTimeout;
        enabled = mScreenSaverEnabled;
        return true;
    }
    bool IsScreenSaverRunning() const override { return mScreenSaverRunning; }
    Presenter* GetPresenter() override { return &mPresenter; }
    // The null output: nothing plays unless a test pulls frames.
    std::unique_ptr<AudioOutput> OpenAudioOutput(AudioSource& source) override;
    // What the display presented into each window.
    HeadlessPresenter& GetHeadlessPresenter() { return mPresenter; }
    bool SetClipboardText(const std::wstring& text) override;
    std::wstring GetClipboardText() override;
    int MessageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                   uint32_t flags) override;

protected:
    bool NativeCreateWindow(WindowHandle window, const WindowParams& params) override;
    void NativeDestroyWindow(WindowHandle window) override;
    void PumpNativeEvents() override;
    bool WaitOnVirtualClock(uint32_t due) override;

private:
    void Activate(WindowHandle window);

    std::map<WindowHandle, WindowInfo> mInfo;
    WindowHandle mActive = kNoWindow;
    DisplayMode mDesktop{1920, 1080, 32, 60};
    WinRect mWorkArea{0, 0, 1920, 1080};
    FrameInsets mInsets{4, 24, 4, 4};
    CursorShape mCursor = CursorShape::Arrow;
    bool mCursorShown = true;
    bool mScreenSaverAllowed = false;
    int mScreenSaverTimeout = 0;
    bool mScreenSaverEnabled = false;
    bool mScreenSaverRunning = false;

    struct Timed {
        uint32_t tick;
        WindowHandle window;
        InputEvent event;
    };
    std::vector<Timed> mTimed; // in the order given
    // Delivers the timed input due by the tick; true when there was some.
    bool DeliverTimed(uint32_t now);

    HeadlessPresenter mPresenter;
    mutable std::mutex mMutex; // boxes and clipboard may be used from any thread
    std::wstring mClipboard;
    std::deque<int> mAnswers;
    std::vector<MessageBoxRecord> mTranscript;
};

} // namespace Jorl::Platform
