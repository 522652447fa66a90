#pragma once
// The window system as the engine sees it: windows that receive messages
// through a window procedure, a message queue that the engine pumps from its
// own loop, window timers, mouse capture, cursors, the clipboard and message
// boxes, and the sound output. One Backend object exists per program, chosen
// at start: the SDL one for the real program, the headless one for tests. The
// display, sound and font layers attach to its windows.
//
// Threads: everything here is for the main thread except PostMessage,
// GetCursorPos and MessageBox, which any thread may call.
#include "engine/platform/window/Cursors.h"
#include "engine/platform/window/InputEvent.h"
#include "engine/platform/window/MessageTranslator.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/window/Window.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Jorl::Platform {

class AudioOutput;
class AudioSource;
class Backend;
class Presenter;

// Something besides the window system that produces messages (the
// single-instance socket); polled by the message pump.
class MessageSource {
public:
    virtual ~MessageSource() = default;
    virtual void PollMessages(Backend& backend) = 0;
};

class Backend {
public:
    Backend() = default;
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    virtual const char* Name() const = 0;

    // --- Windows ---
    // Creates the window and sends it WM_CREATE; kNoWindow on failure.
    WindowHandle CreateWindow(const WindowParams& params);
    // Sends WM_DESTROY, then removes the window with its queued messages and timers.
    void DestroyWindow(WindowHandle window);
    bool IsWindow(WindowHandle window) const;
    WindowKind GetWindowKind(WindowHandle window) const;
    // One pointer-sized slot per window for its owner's use.
    void SetWindowUserData(WindowHandle window, void* data);
    void* GetWindowUserData(WindowHandle window) const;

    virtual void ShowWindow(WindowHandle window, ShowCommand command) = 0;
    virtual void SetWindowTitle(WindowHandle window, const std::wstring& title) = 0;
    // Pixels 0xAARRGGBB, rows top to bottom.
    virtual bool SetWindowIcon(WindowHandle window, const uint32_t* argb, int width, int height) = 0;
    // Moves the outer top-left corner of a framed window.
    virtual void MoveWindow(WindowHandle window, int x, int y) = 0;
    // Outer rectangle on the screen.
    virtual WinRect GetWindowRect(WindowHandle window) const = 0;
    // (0, 0, client width, client height).
    virtual WinRect GetClientRect(WindowHandle window) const = 0;
    virtual WinPoint ClientToScreen(WindowHandle window, WinPoint point) const = 0;
    virtual FrameInsets GetFrameInsets(WindowHandle window) const = 0;
    virtual WindowPlacement GetWindowPlacement(WindowHandle window) const = 0;
    // The window with the keyboard focus, kNoWindow when another program has it.
    virtual WindowHandle GetActiveWindow() const = 0;
    virtual bool IsWindowMinimised(WindowHandle window) const = 0;
    virtual bool IsWindowVisible(WindowHandle window) const = 0;
    // Raises and activates the window.
    virtual void SetForegroundWindow(WindowHandle window) = 0;

    // --- Desktop ---
    virtual DisplayMode GetDesktopMode() const = 0;
    // The part of the desktop that windows may use (without panels).
    virtual WinRect GetWorkArea() const = 0;

    // --- Messages ---
    // A message number of its own for a name, the same for the same name
    // (case ignored) during the run; 0 when none is left.
    uint32_t RegisterWindowMessage(std::string_view name);
    // Queues a message; kBroadcastWindow reaches every window. Any thread;
    // ends a WaitForMessage under way.
    bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    // Sleeps until the tick count (GetTickCount) reads `due`, or until a
    // message is posted or the window system reports an event, whichever
    // comes first; at once when a message waits. True when a message or an
    // event ended it. On a virtual clock the clock moves to `due` (or to
    // the input a test backend was given for an earlier time). Main thread.
    bool WaitForMessage(uint32_t due);
    // Ends a WaitForMessage under way, or the next one, at once: another
    // thread has work for the main thread that is no message. Any thread.
    void WakeWaiting();
    // Calls the window procedure at once.
    LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    // Takes the next message, gathering the window system's events first when
    // the queue is empty; a due timer gives WM_TIMER only when nothing else
    // waits. False when there is nothing.
    bool PeekMessage(Message& out);
    LResult DispatchMessage(const Message& message);
    // What a window does with a message its procedure leaves alone: Alt+F4
    // asks to close, WM_CLOSE destroys the window, everything else is ignored.
    LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    // WM_TIMER with the id every period (on the current clock); a tick that
    // is missed while nobody pumps is not repeated. Replaces a timer of the same id.
    bool SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);
    bool KillTimer(WindowHandle window, uintptr_t id);
    void AddMessageSource(MessageSource* source);
    void RemoveMessageSource(MessageSource* source);

    // --- Mouse and keyboard ---
    // Keeps mouse input coming to the window while the pointer is outside it.
    void SetCapture(WindowHandle window);
    void ReleaseCapture();
    WindowHandle GetCapture() const { return mCapture; }
    // The pointer's last reported position in client coordinates. Any thread.
    WinPoint GetCursorPos() const;
    // The pointer is over the window and inside its client area.
    bool IsCursorInClient(WindowHandle window) const;
    bool IsKeyDown(uint32_t vk) const { return mTranslator.IsKeyDown(vk); }
    // Tick count of the last key or mouse input; 0 before any.
    uint32_t LastInputTime() const { return mTranslator.LastInputTime(); }
    virtual void SetCursor(CursorShape shape) = 0;
    virtual void ShowCursor(bool show) = 0;
    // Whether the system's screen saver may start while the program runs
    // (the engine allows it over a window, never over the full screen).
    virtual void AllowScreenSaver(bool allow) = 0;
    // The system screen saver's time-out in seconds and whether it is on;
    // false when the system does not say (the program then never pauses
    // for it).
    virtual bool GetScreenSaverTimeout(int& seconds, bool& enabled) const
    {
        (void)seconds, (void)enabled;
        return false;
    }
    virtual bool IsScreenSaverRunning() const { return false; }

    // --- Display ---
    // Shows the display layer's primary surfaces in this backend's windows;
    // owned by the backend.
    virtual Presenter* GetPresenter() = 0;

    // --- Sound ---
    // Opens the sound output, which pulls its frames from `source` until it
    // is destroyed; null when there is none to open. The source must
    // outlive the output.
    virtual std::unique_ptr<AudioOutput> OpenAudioOutput(AudioSource& source);

    // --- Clipboard ---
    virtual bool SetClipboardText(const std::wstring& text) = 0;
    // Empty when the clipboard holds no text.
    virtual std::wstring GetClipboardText() = 0;

    // --- Message boxes ---
    // Shows a box with the buttons of `flags` and answers the id of the
    // button chosen (IDOK, IDYES, ...). Never waits when nobody can answer.
    virtual int MessageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                           uint32_t flags) = 0;

protected:
    virtual bool NativeCreateWindow(WindowHandle window, const WindowParams& params) = 0;
    virtual void NativeDestroyWindow(WindowHandle window) = 0;
    // Reads the window system's pending events and passes each to DeliverInput.
    virtual void PumpNativeEvents() = 0;
    virtual void NativeCapture(WindowHandle /*window*/, bool /*on*/) {}
    // Whether the wait can be ended by the window system's events
    // (NativeWaitForEvents); without, only a posted message ends it.
    virtual bool CanWaitForEvents() const { return false; }
    // Waits up to `deadline` (nanoseconds of the system clock) for the
    // window system's events, passing those that come to DeliverInput;
    // true when some came.
    virtual bool NativeWaitForEvents(uint64_t /*deadline*/) { return false; }
    // Ends a NativeWaitForEvents under way; any thread.
    virtual void WakeNativeWait() {}
    // The wait on a virtual clock: moves it to `due`; true when something
    // arrived before.
    virtual bool WaitOnVirtualClock(uint32_t due);

    // Turns one event of a window into its messages and queues them.
    void DeliverInput(WindowHandle window, const InputEvent& event);
    // The windows in creation order.
    std::vector<WindowHandle> Windows() const;
    // For a backend's destructor: lets go of every window without calling
    // window procedures, whose owners may be gone.
    void ReleaseAllWindows();

private:
    struct WindowEntry {
        WindowKind kind = WindowKind::Framed;
        WindowProc proc = nullptr;
        void* userData = nullptr;
        bool destroying = false;
    };
    struct Timer {
        WindowHandle window;
        uintptr_t id;
        uint32_t period;
        uint32_t due;
    };

    const WindowEntry* Find(WindowHandle window) const;
    // Ends a wait under way after something was queued or asked for.
    void WakeWaiter();
    bool NextTimerMessage(Message& out);

    std::map<WindowHandle, WindowEntry> mWindows;
    WindowHandle mNextWindow = 1;
    std::vector<Timer> mTimers;
    std::vector<MessageSource*> mSources;
    std::vector<std::string> mRegisteredNames;
    WindowHandle mCapture = kNoWindow;
    MessageTranslator mTranslator;

    mutable std::mutex mQueueMutex;
    std::deque<Message> mQueue;
    // A message posted while the main thread waits wakes it.
    std::condition_variable mQueueFilled;
    std::atomic<bool> mWaiting{false};
    bool mWakeRequested = false; // under the queue's lock

    std::atomic<WindowHandle> mMouseWindow{kNoWindow};
    std::atomic<uint64_t> mMousePosition{0};
};

} // namespace Jorl::Platform
