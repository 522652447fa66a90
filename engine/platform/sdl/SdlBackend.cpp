/*
 * Implements the engine's window backend over SDL2's video subsystem. A map from each WindowHandle
 * to its Native record holds the SDL window, its SDL id and the last normal rectangle;
 * message-only windows get a record with a null window, so every lookup checks that pointer.
 * Events taken by PumpNativeEvents or NativeWaitForEvents go through HandleEvent, which maps SDL
 * window ids back to handles and delivers InputEvents, and refreshes the stored normal rectangle
 * on moves and resizes. Cursors are built on first use and cached per shape until destruction. The
 * constructor is private, so a backend exists only after Create has started the video subsystem
 * that the destructor gives back.
 */
#include "engine/platform/sdl/SdlBackend.h"

#include "engine/platform/sdl/SdlAudioOutput.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/system/TextEncoding.h"
#include "engine/platform/system/Time.h"
#include "engine/platform/sdl/SdlKeys.h"
#include "engine/platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Jorl::Platform {
namespace {

// Arrow and every shape without a case, including Hand and Drag (which ApplyCursor draws itself),
// fall back to SDL's arrow.
SDL_SystemCursor SystemCursorFor(CursorShape shape)
{
    switch (shape) {
    case CursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::No: return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorShape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Each row of the picture is a 32-bit word read left to right from its top bit, which is why each
// row yields four bytes.
SDL_Cursor* MakeMonochromeCursor(const MonochromeCursor& picture)
{
    // SDL wants rows of bytes, most significant bit the left-most pixel:
    // data 1 + mask 1 is black, data 0 + mask 1 white, mask 0 transparent.
    constexpr int kSize = MonochromeCursor::kSize;
    Uint8 data[kSize * kSize / 8];
    Uint8 mask[kSize * kSize / 8];
    for (int y = 0; y < kSize; ++y) {
        for (int b = 0; b < 4; ++b) {
            // Byte b holds bits 31-8b down to 24-8b of the row, since the Uint8 cast keeps the low
            // eight bits. For example, a row of 0x80000000 gives byte 0 = 0x80, which sets only
            // the left-most pixel.
            data[y * 4 + b] = Uint8(picture.black[y] >> (24 - 8 * b));
            mask[y * 4 + b] = Uint8(picture.mask[y] >> (24 - 8 * b));
        }
    }
    // SDL_CreateCursor gives null on failure; ApplyCursor then leaves the slot empty and tries
    // again on its next call.
    return SDL_CreateCursor(data, mask, kSize, kSize, picture.hotX, picture.hotY);
}

// The video drivers that stand for "no display at all".
bool HeadlessVideoDriver()
{
    // A null driver name, meaning no video driver is running, also counts as headless.
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

} // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(std::string& error)
{
    // A window manager's close button must arrive as WM_CLOSE only; SDL_QUIT
    // is then left to termination signals, which end the session.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // On failure no backend is built, so the destructor never calls SDL_QuitSubSystem on a video
    // subsystem it did not start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlBackend>(new SdlBackend());
}

// The presenter is built in the initialiser list with a reference to the backend that is still
// being constructed.
SdlBackend::SdlBackend() : mPresenter(std::make_unique<SdlPresenter>(*this))
{
    const char* driver = SDL_GetCurrentVideoDriver();
    mWaitsForEvents = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    // SDL_RegisterEvents returns Uint32(-1) when no user event numbers are left; 0 is stored
    // instead, and WakeNativeWait then does nothing.
    const Uint32 wake = SDL_RegisterEvents(1);
    mWakeEvent = wake == Uint32(-1) ? 0 : wake;
}

SdlBackend::~SdlBackend()
{
    // Windows go before the presenter, because NativeDestroyWindow calls
    // mPresenter->ReleaseWindow.
    ReleaseAllWindows();
    mPresenter.reset();
    for (SDL_Cursor*& c : mCursors) {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL_Quit runs only when no other subsystem is still initialised, such as the audio that an
    // open SdlAudioOutput holds.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

// An unknown handle and a message-only window both give null.
SDL_Window* SdlBackend::GetSdlWindow(WindowHandle window) const
{
    auto it = mNative.find(window);
    return it == mNative.end() ? nullptr : it->second.window;
}

uint32_t SdlBackend::GetSdlWindowId(WindowHandle window) const
{
    auto it = mNative.find(window);
    return it == mNative.end() ? 0 : it->second.id;
}

// Only real windows match, since message-only records hold a null window and an id of 0.
WindowHandle SdlBackend::FromSdlId(uint32_t id) const
{
    for (const auto& [handle, native] : mNative)
        if (native.window && native.id == id)
            return handle;
    // Events without a window of ours go to the one with the keyboard focus,
    // else to the first real window.
    if (WindowHandle active = GetActiveWindow())
        return active;
    // std::map iterates in handle order, so the first real window is the one with the lowest
    // handle; kNoWindow means no real window exists.
    for (const auto& [handle, native] : mNative)
        if (native.window)
            return handle;
    return kNoWindow;
}

// The display comes from the lowest-handle real window whose display SDL knows; with no such
// window it is display 0.
int SdlBackend::DisplayIndex() const
{
    for (const auto& [handle, native] : mNative) {
        if (native.window) {
            int index = SDL_GetWindowDisplayIndex(native.window);
            if (index >= 0)
                return index;
        }
    }
    return 0;
}

bool SdlBackend::NativeCreateWindow(WindowHandle window, const WindowParams& params)
{
    Native native;
    // The record for a message-only window keeps a null window and id 0, so every SDL call below
    // skips it.
    if (params.kind == WindowKind::MessageOnly) {
        mNative[window] = native;
        return true;
    }
    Uint32 flags = params.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int w = params.clientWidth;
    int h = params.clientHeight;
    if (params.kind == WindowKind::FullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        // When the desktop mode cannot be read its size is 0, so the requested client size is
        // kept.
        DisplayMode desktop = GetDesktopMode();
        if (desktop.width > 0 && desktop.height > 0)
            w = desktop.width, h = desktop.height;
        x = y = SDL_WINDOWPOS_UNDEFINED;
    } else {
        if (params.x != kCentredPosition)
            x = params.x;
        if (params.y != kCentredPosition)
            y = params.y;
    }
    native.window = SDL_CreateWindow(Utf16ToUtf8(params.title).c_str(), x, y, w, h, flags);
    // When creation fails, no record is added and the handle stays unknown to the backend.
    if (!native.window)
        return false;
    native.id = SDL_GetWindowID(native.window);
    mNative[window] = native;
    // SDL places the client area; the caller gave the outer corner.
    if (params.kind == WindowKind::Framed && params.x != kCentredPosition && params.y != kCentredPosition)
        MoveWindow(window, params.x, params.y);
    // The first rectangle is recorded so GetWindowPlacement has a normal rectangle before any move
    // or resize event arrives.
    RememberNormalRect(window);
    return true;
}

Presenter* SdlBackend::GetPresenter()
{
    return mPresenter.get();
}

std::unique_ptr<AudioOutput> SdlBackend::OpenAudioOutput(AudioSource& source)
{
    return SdlAudioOutput::Open(source);
}

void SdlBackend::NativeDestroyWindow(WindowHandle window)
{
    // The presenter releases the window first, even for an unknown handle, before the SDL window
    // it draws into is destroyed.
    mPresenter->ReleaseWindow(window);
    auto it = mNative.find(window);
    if (it == mNative.end())
        return;
    if (it->second.window)
        SDL_DestroyWindow(it->second.window);
    mNative.erase(it);
}

void SdlBackend::RememberNormalRect(WindowHandle window)
{
    auto it = mNative.find(window);
    if (it == mNative.end() || !it->second.window)
        return;
    Uint32 flags = SDL_GetWindowFlags(it->second.window);
    // While minimised, maximised or full screen, the stored rectangle is left alone, so it keeps
    // the last normal placement that GetWindowPlacement reports.
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))
        return;
    it->second.normalRect = GetWindowRect(window);
}

void SdlBackend::ShowWindow(WindowHandle window, ShowCommand command)
{
    SDL_Window* w = GetSdlWindow(window);
    if (!w)
        return;
    switch (command) {
    case ShowCommand::Hide:
        SDL_HideWindow(w);
        break;
    case ShowCommand::Show:
        SDL_ShowWindow(w);
        SDL_RaiseWindow(w);
        break;
    case ShowCommand::ShowNoActivate:
        // The hint is set back to "0" right away so that later Show calls activate the window
        // again.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        SDL_ShowWindow(w);
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
        break;
    case ShowCommand::Minimise:
        SDL_MinimizeWindow(w);
        break;
    case ShowCommand::Restore:
        // Showing first lets Restore bring back a window that was hidden as well as one that was
        // minimised.
        SDL_ShowWindow(w);
        SDL_RestoreWindow(w);
        SDL_RaiseWindow(w);
        break;
    }
}

void SdlBackend::SetWindowTitle(WindowHandle window, const std::wstring& title)
{
    if (SDL_Window* w = GetSdlWindow(window))
        SDL_SetWindowTitle(w, Utf16ToUtf8(title).c_str());
}

bool SdlBackend::SetWindowIcon(WindowHandle window, const uint32_t* argb, int width, int height)
{
    SDL_Window* w = GetSdlWindow(window);
    // The size is capped at 4096 on each side; a null pixel pointer or a non-positive size is
    // refused.
    if (!w || !argb || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return false;
    // The surface wraps the caller's pixels as rows packed 4 bytes per pixel; a 32-pixel-wide icon
    // has a 128-byte pitch.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return false;
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
    return true;
}

FrameInsets SdlBackend::GetFrameInsets(WindowHandle window) const
{
    SDL_Window* w = GetSdlWindow(window);
    FrameInsets f;
    // Borderless and full-screen windows have no frame, so their insets stay zero.
    if (!w || (SDL_GetWindowFlags(w) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN)))
        return f;
    // On failure the insets are reset to zero in full, since SDL may have filled some of them.
    if (SDL_GetWindowBordersSize(w, &f.top, &f.left, &f.bottom, &f.right) != 0)
        return {};
    return f;
}

void SdlBackend::MoveWindow(WindowHandle window, int x, int y)
{
    SDL_Window* w = GetSdlWindow(window);
    if (!w)
        return;
    FrameInsets f = GetFrameInsets(window);
    // The caller gives the outer corner; SDL positions the client area, so the insets are added.
    SDL_SetWindowPosition(w, x + f.left, y + f.top);
}

WinRect SdlBackend::GetClientRect(WindowHandle window) const
{
    SDL_Window* w = GetSdlWindow(window);
    if (!w)
        return {};
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    // The client rectangle starts at its own origin, so right and bottom are the width and height.
    return {0, 0, width, height};
}

WinPoint SdlBackend::ClientToScreen(WindowHandle window, WinPoint point) const
{
    SDL_Window* w = GetSdlWindow(window);
    if (!w)
        return point;
    int x = 0, y = 0;
    // SDL reports where the client area sits on screen; an unknown window returns the point
    // unchanged.
    SDL_GetWindowPosition(w, &x, &y);
    return {point.x + x, point.y + y};
}

WinRect SdlBackend::GetWindowRect(WindowHandle window) const
{
    SDL_Window* w = GetSdlWindow(window);
    if (!w)
        return {};
    WinPoint origin = ClientToScreen(window, {0, 0});
    WinRect client = GetClientRect(window);
    FrameInsets f = GetFrameInsets(window);
    // For a client area at (104, 130) of size 800x600 with insets left 4, top 30, right 4 and
    // bottom 4, this gives {100, 100, 908, 734}.
    return {origin.x - f.left, origin.y - f.top, origin.x + client.right + f.right,
            origin.y + client.bottom + f.bottom};
}

WindowPlacement SdlBackend::GetWindowPlacement(WindowHandle window) const
{
    auto it = mNative.find(window);
    if (it == mNative.end() || !it->second.window)
        return {};
    Uint32 flags = SDL_GetWindowFlags(it->second.window);
    WindowPlacement p;
    // A window counts as hidden when it is either not shown or flagged hidden; hidden wins over
    // minimised and maximised.
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_HIDDEN))
        p.state = ShowState::Hidden;
    else if (flags & SDL_WINDOW_MINIMIZED)
        p.state = ShowState::Minimised;
    else if (flags & SDL_WINDOW_MAXIMIZED)
        p.state = ShowState::Maximised;
    else
        p.state = ShowState::Normal;
    p.normalRect = it->second.normalRect;
    return p;
}

WindowHandle SdlBackend::GetActiveWindow() const
{
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!focus)
        return kNoWindow;
    for (const auto& [handle, native] : mNative)
        if (native.window == focus)
            return handle;
    // Keyboard focus on a window the backend does not hold also gives kNoWindow.
    return kNoWindow;
}

bool SdlBackend::IsWindowMinimised(WindowHandle window) const
{
    SDL_Window* w = GetSdlWindow(window);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
}

bool SdlBackend::IsWindowVisible(WindowHandle window) const
{
    SDL_Window* w = GetSdlWindow(window);
    if (!w)
        return false;
    Uint32 flags = SDL_GetWindowFlags(w);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
}

void SdlBackend::SetForegroundWindow(WindowHandle window)
{
    if (SDL_Window* w = GetSdlWindow(window))
        SDL_RaiseWindow(w);
}

DisplayMode SdlBackend::GetDesktopMode() const
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) != 0)
        return {};
    DisplayMode out;
    out.width = mode.w;
    out.height = mode.h;
    int bytes = SDL_BYTESPERPIXEL(mode.format);
    // The bit depth comes from the pixel format's bytes per pixel (4 bytes gives 32); when the
    // format reports 0 bytes, 32 is assumed.
    out.bitsPerPixel = bytes > 0 ? bytes * 8 : 32;
    out.refreshRate = mode.refresh_rate; // SDL gives 0 when it does not know
    return out;
}

WinRect SdlBackend::GetWorkArea() const
{
    SDL_Rect r{};
    // The usable bounds leave out areas such as taskbars; when SDL cannot give them, the whole
    // desktop from the origin is used.
    if (SDL_GetDisplayUsableBounds(DisplayIndex(), &r) != 0) {
        DisplayMode m = GetDesktopMode();
        return {0, 0, m.width, m.height};
    }
    // SDL's x, y, w and h become left, top, right and bottom.
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

void SdlBackend::ApplyCursor()
{
    // CursorShape::None hides the cursor just like ShowCursor(false) does, and a later SetCursor
    // brings it back only while mCursorShown holds.
    bool visible = mCursorShown && mCursor != CursorShape::None;
    if (visible) {
        size_t index = size_t(mCursor);
        // A shape whose value falls outside the 11 cached slots changes nothing but the
        // visibility.
        if (index < mCursors.size()) {
            if (!mCursors[index]) {
                if (mCursor == CursorShape::Hand)
                    mCursors[index] = MakeMonochromeCursor(HandCursorPicture());
                else if (mCursor == CursorShape::Drag)
                    mCursors[index] = MakeMonochromeCursor(DragCursorPicture());
                else
                    mCursors[index] = SDL_CreateSystemCursor(SystemCursorFor(mCursor));
            }
            if (mCursors[index])
                SDL_SetCursor(mCursors[index]);
        }
    }
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::SetCursor(CursorShape shape)
{
    mCursor = shape;
    ApplyCursor();
}

void SdlBackend::ShowCursor(bool show)
{
    mCursorShown = show;
    ApplyCursor();
}

void SdlBackend::AllowScreenSaver(bool allow)
{
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool SdlBackend::SetClipboardText(const std::wstring& text)
{
    return SDL_SetClipboardText(Utf16ToUtf8(text).c_str()) == 0;
}

std::wstring SdlBackend::GetClipboardText()
{
    // SDL returns a copy that it allocated, which must be freed with SDL_free after conversion;
    // null gives an empty string.
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::wstring out = Utf8ToUtf16(text);
    SDL_free(text);
    return out;
}

int SdlBackend::MessageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                           uint32_t flags)
{
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
    int defaultId = MessageBoxDefaultButton(flags);
    int escapeId = MessageBoxUnattendedAnswer(flags);
    std::vector<SDL_MessageBoxButtonData> data;
    for (const MessageBoxButton& b : buttons) {
        Uint32 bflags = 0;
        // The default and the unattended answer can be the same button, which then takes both the
        // Return and Escape keys.
        if (b.id == defaultId)
            bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.id == escapeId)
            bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({bflags, b.id, b.label});
    }
    std::string title = Utf16ToUtf8(caption);
    std::string message = Utf16ToUtf8(text);
    Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
    // Only the error and warning icons are mapped; every other icon value shows as information.
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: icon = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: icon = SDL_MESSAGEBOX_WARNING; break;
    default: break;
    }
    // Owned only on the main thread: SDL's windows belong to it.
    SDL_Window* parent = nullptr;
    // A window that is not visible is not used as the owner, so the box does not attach to a
    // hidden window.
    if (std::this_thread::get_id() == mMainThread && IsWindowVisible(owner))
        parent = GetSdlWindow(owner);
    SDL_MessageBoxData box{icon, parent, title.c_str(), message.c_str(), int(data.size()), data.data(), nullptr};

    int answer = 0;
    // Being headless, a failed box, or an answer of 0 or below all give the unattended answer, and
    // the box is described on stderr.
    if (HeadlessVideoDriver() || SDL_ShowMessageBox(&box, &answer) != 0 || answer <= 0) {
        // Nobody can see a box: say it on stderr and decline.
        answer = escapeId;
        std::string line = DescribeMessageBox({caption, text, flags, answer}) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    return answer;
}

// The window argument is unused; SDL captures the mouse for whichever window has focus.
void SdlBackend::NativeCapture(WindowHandle, bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

void SdlBackend::PumpNativeEvents()
{
    SDL_Event event;
    // Every queued event is drained before returning.
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

// The deadline is in nanoseconds on SystemClock. The function returns true once it has handled one
// event, and false when the deadline passes first.
bool SdlBackend::NativeWaitForEvents(uint64_t deadline)
{
    Clock& clock = SystemClock();
    for (;;) {
        const uint64_t now = clock.NowNanoseconds();
        if (now >= deadline)
            return false;
        // SDL waits in whole milliseconds; the rest of one is slept.
        const int ms = int(std::min<uint64_t>((deadline - now) / 1'000'000ull, 1'000'000));
        // With 2.5 ms left, SDL waits 2 ms; on the next pass 0.5 ms is left, so ms is 0 and the
        // clock sleeps out the remainder.
        if (ms <= 0) {
            clock.SleepUntilNanoseconds(deadline);
            return false;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) {
            HandleEvent(event);
            return true;
        }
    }
}

void SdlBackend::WakeNativeWait()
{
    if (mWakeEvent == 0)
        return;
    SDL_Event event{};
    event.type = mWakeEvent;
    // The pushed event has no case in HandleEvent, so its only effect is to end an
    // SDL_WaitEventTimeout.
    SDL_PushEvent(&event);
}

void SdlBackend::HandleEvent(const SDL_Event& e)
{
    using Type = InputEvent::Type;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The NumLock state goes along with the scancode and key; a result of 0 means the key has
        // no mapping and is dropped.
        uint32_t vk = SdlKeyToVirtualKey(e.key.keysym.scancode, e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
        if (vk != 0) {
            WindowHandle w = FromSdlId(e.key.windowID);
            DeliverInput(w, e.type == SDL_KEYDOWN ? InputEvent::KeyDown(vk) : InputEvent::KeyUp(vk));
        }
        break;
    }
    case SDL_TEXTINPUT:
        DeliverInput(FromSdlId(e.text.windowID), InputEvent::Typed(e.text.text));
        break;
    case SDL_MOUSEMOTION:
        DeliverInput(FromSdlId(e.motion.windowID), InputEvent::MouseMove(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton button;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: button = MouseButton::Left; break;
        case SDL_BUTTON_MIDDLE: button = MouseButton::Middle; break;
        case SDL_BUTTON_RIGHT: button = MouseButton::Right; break;
        // Buttons other than left, middle and right are dropped without an event.
        default: return;
        }
        WindowHandle w = FromSdlId(e.button.windowID);
        DeliverInput(w, e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(button, e.button.x, e.button.y)
                                                      : InputEvent::MouseUp(button, e.button.x, e.button.y));
        break;
    }
    case SDL_AUDIODEVICEREMOVED:
        // Capture devices are skipped, so only a lost output device silences an SdlAudioOutput.
        if (!e.adevice.iscapture)
            SdlAudioOutput::DeviceRemoved(e.adevice.which);
        break;
    case SDL_MOUSEWHEEL: {
        int steps = e.wheel.y;
        // A flipped wheel is negated so that a positive step count always means the same direction
        // to the game.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        DeliverInput(FromSdlId(e.wheel.windowID), InputEvent::Wheel(steps));
        break;
    }
    case SDL_WINDOWEVENT: {
        WindowHandle w = FromSdlId(e.window.windowID);
        const int d1 = e.window.data1;
        const int d2 = e.window.data2;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: DeliverInput(w, InputEvent::Of(Type::Exposed)); break;
        case SDL_WINDOWEVENT_MOVED:
            // The rectangle is stored before delivery, so a handler that asks for the placement
            // already sees the new position.
            RememberNormalRect(w);
            DeliverInput(w, InputEvent::Of(Type::Moved, d1, d2));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The presenter adapts to the new size before the window hears of the resize.
            mPresenter->WindowResized(w);
            RememberNormalRect(w);
            DeliverInput(w, InputEvent::Of(Type::Resized, d1, d2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED: DeliverInput(w, InputEvent::Of(Type::Minimised)); break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            // Maximised and Restored carry the client size read back from SDL, not the event's own
            // data fields.
            WinRect c = GetClientRect(w);
            DeliverInput(w, InputEvent::Of(Type::Maximised, c.right, c.bottom));
            break;
        }
        case SDL_WINDOWEVENT_RESTORED: {
            WinRect c = GetClientRect(w);
            DeliverInput(w, InputEvent::Of(Type::Restored, c.right, c.bottom));
            break;
        }
        case SDL_WINDOWEVENT_ENTER: DeliverInput(w, InputEvent::Of(Type::MouseEnter)); break;
        case SDL_WINDOWEVENT_LEAVE: DeliverInput(w, InputEvent::Of(Type::MouseLeave)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: DeliverInput(w, InputEvent::Of(Type::FocusGained)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: DeliverInput(w, InputEvent::Of(Type::FocusLost)); break;
        case SDL_WINDOWEVENT_CLOSE: DeliverInput(w, InputEvent::Of(Type::CloseRequested)); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            // The mode is read for the backend's display, the one DisplayIndex picks, and goes
            // only to the window whose event this is.
            DisplayMode m = GetDesktopMode();
            InputEvent ev = InputEvent::Of(Type::DisplayChanged, m.width, m.height);
            ev.bits = m.bitsPerPixel;
            DeliverInput(w, ev);
            break;
        }
        default: break;
        }
        break;
    }
    case SDL_DISPLAYEVENT: {
        DisplayMode m = GetDesktopMode();
        InputEvent ev = InputEvent::Of(Type::DisplayChanged, m.width, m.height);
        ev.bits = m.bitsPerPixel;
        // A display event carries no window, so every window in Windows() gets the same
        // DisplayChanged.
        for (WindowHandle w : Windows())
            DeliverInput(w, ev);
        break;
    }
    case SDL_QUIT:
        // Since Create turned off quitting when the last window closes, SDL_QUIT here comes from a
        // termination signal and ends the session for every window.
        for (WindowHandle w : Windows())
            DeliverInput(w, InputEvent::Of(Type::EndSession));
        break;
    default:
        break;
    }
}

} // namespace Jorl::Platform
