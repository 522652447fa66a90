#pragma once
// The real program's window system over SDL2: one SDL window per framed or
// full-screen window (message-only windows have none), SDL's events turned
// into window messages, SDL's cursors, clipboard and message boxes.
#include "engine/platform/window/Backend.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <thread>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace Jorl::Platform {

class SdlPresenter;

class SdlBackend final : public Backend {
public:
    // Starts SDL's video; null with the reason when it cannot.
    static std::unique_ptr<SdlBackend> Create(std::string& error);
    ~SdlBackend() override;

    const char* Name() const override { return "sdl"; }
    // The SDL window behind a window, for the display layer; null for none.
    SDL_Window* GetSdlWindow(WindowHandle window) const;
    // The SDL window id behind a window, 0 for none.
    uint32_t GetSdlWindowId(WindowHandle window) const;

    Presenter* GetPresenter() override;
    std::unique_ptr<AudioOutput> OpenAudioOutput(AudioSource& source) override;
    SdlPresenter& GetSdlPresenter() { return *mPresenter; }

    void ShowWindow(WindowHandle window, ShowCommand command) override;
    void SetWindowTitle(WindowHandle window, const std::wstring& title) override;
    bool SetWindowIcon(WindowHandle window, const uint32_t* argb, int width, int height) override;
    void MoveWindow(WindowHandle window, int x, int y) override;
    WinRect GetWindowRect(WindowHandle window) const override;
    WinRect GetClientRect(WindowHandle window) const override;
    WinPoint ClientToScreen(WindowHandle window, WinPoint point) const override;
    FrameInsets GetFrameInsets(WindowHandle window) const override;
    WindowPlacement GetWindowPlacement(WindowHandle window) const override;
    WindowHandle GetActiveWindow() const override;
    bool IsWindowMinimised(WindowHandle window) const override;
    bool IsWindowVisible(WindowHandle window) const override;
    void SetForegroundWindow(WindowHandle window) override;
    DisplayMode GetDesktopMode() const override;
    WinRect GetWorkArea() const override;
    void SetCursor(CursorShape shape) override;
    void ShowCursor(bool show) override;
    void AllowScreenSaver(bool allow) override;
    bool SetClipboardText(const std::wstring& text) override;
    std::wstring GetClipboardText() override;
    int MessageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                   uint32_t flags) override;

protected:
    bool NativeCreateWindow(WindowHandle window, const WindowParams& params) override;
    void NativeDestroyWindow(WindowHandle window) override;
    void PumpNativeEvents() override;
    void NativeCapture(WindowHandle window, bool on) override;
    // Where SDL's video driver waits on the window system's connection (X11,
    // Wayland); elsewhere SDL would poll it every millisecond instead.
    bool CanWaitForEvents() const override { return mWaitsForEvents; }
    bool NativeWaitForEvents(uint64_t deadline) override;
    // An event of the backend's own enters SDL's queue and ends its wait.
    void WakeNativeWait() override;

private:
    SdlBackend();

    struct Native {
        SDL_Window* window = nullptr;
        uint32_t id = 0;
        WinRect normalRect;
    };

    void HandleEvent(const SDL_Event& event);
    WindowHandle FromSdlId(uint32_t id) const;
    void RememberNormalRect(WindowHandle window);
    void ApplyCursor();
    int DisplayIndex() const;

    std::map<WindowHandle, Native> mNative;
    std::array<SDL_Cursor*, 11> mCursors{};
    CursorShape mCursor = CursorShape::Arrow;
    bool mCursorShown = true;
    std::thread::id mMainThread = std::this_thread::get_id();
    std::unique_ptr<SdlPresenter> mPresenter;
    bool mWaitsForEvents = false;
    uint32_t mWakeEvent = 0; // SDL's number for the wake event; 0 for none
};

} // namespace Jorl::Platform
