/*
 * A window system that only keeps state, for tests. Each window's WindowInfo lives in mInfo, and
 * every reported change goes through Inject, which updates that state and then passes the event to
 * DeliverInput. Focus changes are made by injecting FocusLost and FocusGained pairs, which keeps
 * mActive in step with the events a listener sees. Timed input waits in mTimed until the installed
 * tick count reaches it. Message boxes take scripted answers and are recorded under mMutex.
 */
#include "engine/platform/headless/HeadlessBackend.h"

#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/system/Time.h"

namespace Jorl::Platform {

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() { ReleaseAllWindows(); }

// Only full-screen windows follow the new mode, and they are resized without any Resized event.
void HeadlessBackend::SetDesktopMode(const DisplayMode& mode)
{
    mDesktop = mode;
    for (auto& [handle, info] : mInfo) {
        if (info.kind == WindowKind::FullScreen) {
            info.clientWidth = mode.width;
            info.clientHeight = mode.height;
        }
    }
}

HeadlessBackend::WindowInfo HeadlessBackend::GetWindowInfo(WindowHandle window) const
{
    auto it = mInfo.find(window);
    return it == mInfo.end() ? WindowInfo{} : it->second;
}

// For a framed window, a centred position places the outer frame in the middle of the work area.
// Example: client 800x600 with insets left, right and bottom 4 and top 24 gives an outer size of
// 808x628. In a 1920x1080 work area at 0,0 that is x=556, y=226, so the client origin is 560,250.
bool HeadlessBackend::NativeCreateWindow(WindowHandle window, const WindowParams& params)
{
    WindowInfo info;
    info.kind = params.kind;
    info.title = params.title;
    switch (params.kind) {
    case WindowKind::Framed: {
        info.clientWidth = params.clientWidth;
        info.clientHeight = params.clientHeight;
        int outerW = params.clientWidth + mInsets.left + mInsets.right;
        int outerH = params.clientHeight + mInsets.top + mInsets.bottom;
        int x = params.x == kCentredPosition ? mWorkArea.left + (mWorkArea.Width() - outerW) / 2 : params.x;
        int y = params.y == kCentredPosition ? mWorkArea.top + (mWorkArea.Height() - outerH) / 2 : params.y;
        info.clientX = x + mInsets.left;
        info.clientY = y + mInsets.top;
        break;
    }
    case WindowKind::FullScreen:
        info.clientWidth = mDesktop.width;
        info.clientHeight = mDesktop.height;
        break;
    case WindowKind::MessageOnly:
        break;
    }
    // Replaces any earlier state under the same handle. A visible window is then activated, which
    // sends FocusLost to the window that was active before.
    mInfo[window] = info;
    if (params.visible && params.kind != WindowKind::MessageOnly) {
        mInfo[window].visible = true;
        Activate(window);
    }
    return true;
}

// No FocusLost is delivered; the active handle is simply cleared.
void HeadlessBackend::NativeDestroyWindow(WindowHandle window)
{
    mPresenter.ReleaseWindow(window);
    mInfo.erase(window);
    if (mActive == window)
        mActive = kNoWindow;
}

void HeadlessBackend::InjectAt(uint32_t tick, WindowHandle window, const InputEvent& event)
{
    mTimed.push_back({tick, window, event});
}

// The wrap-safe difference makes a tick of 0xFFFFFFF0 due at now=0x10, since the difference of 32
// is not negative. Erasing without advancing i keeps the scan on the next entry, and due entries
// go out in the order they were given. The entry is copied before the erase destroys it.
bool HeadlessBackend::DeliverTimed(uint32_t now)
{
    bool any = false;
    for (size_t i = 0; i < mTimed.size();) {
        if (int32_t(now - mTimed[i].tick) >= 0) {
            const Timed due = mTimed[i];
            mTimed.erase(mTimed.begin() + ptrdiff_t(i));
            Inject(due.window, due.event);
            any = true;
        } else {
            ++i;
        }
    }
    return any;
}

void HeadlessBackend::PumpNativeEvents() { DeliverTimed(GetTickCount()); }

// The earliest tick is found with the same wrap-safe comparison. Whatever is due when the sleep
// ends is delivered, and true means input arrived.
bool HeadlessBackend::WaitOnVirtualClock(uint32_t due)
{
    // The first timed input before `due` ends the wait at its tick.
    uint32_t until = due;
    for (const Timed& t : mTimed)
        if (int32_t(t.tick - until) < 0)
            until = t.tick;
    SleepUntilTick(until);
    return DeliverTimed(GetTickCount());
}

// Events for handles not in mInfo are dropped without delivery. State changes before DeliverInput
// so that handlers read the new state. Resized carries width and height in x and y.
void HeadlessBackend::Inject(WindowHandle window, const InputEvent& event)
{
    auto it = mInfo.find(window);
    if (it == mInfo.end())
        return;
    WindowInfo& info = it->second;
    using Type = InputEvent::Type;
    switch (event.type) {
    case Type::FocusGained:
        mActive = window;
        break;
    case Type::FocusLost:
        if (mActive == window)
            mActive = kNoWindow;
        break;
    case Type::Minimised:
        info.minimised = true;
        info.maximised = false;
        break;
    case Type::Restored:
        info.minimised = false;
        info.maximised = false;
        break;
    case Type::Maximised:
        info.minimised = false;
        info.maximised = true;
        break;
    case Type::Moved:
        info.clientX = event.x;
        info.clientY = event.y;
        break;
    case Type::Resized:
        info.clientWidth = event.x;
        info.clientHeight = event.y;
        break;
    default:
        break;
    }
    DeliverInput(window, event);
}

// The old window loses focus before the new one gains it. mActive itself changes inside Inject's
// FocusGained case.
void HeadlessBackend::Activate(WindowHandle window)
{
    if (mActive == window)
        return;
    if (mActive != kNoWindow)
        Inject(mActive, InputEvent::Of(InputEvent::Type::FocusLost));
    Inject(window, InputEvent::Of(InputEvent::Type::FocusGained));
}

// Hide and Minimise inject FocusLost, which clears mActive. A minimised window stays visible. Show
// and Restore report Restored with the current client size only when the window was minimised,
// then activate it. ShowNoActivate leaves focus where it was.
void HeadlessBackend::ShowWindow(WindowHandle window, ShowCommand command)
{
    auto it = mInfo.find(window);
    if (it == mInfo.end() || it->second.kind == WindowKind::MessageOnly)
        return;
    WindowInfo& info = it->second;
    switch (command) {
    case ShowCommand::Hide:
        info.visible = false;
        if (mActive == window)
            Inject(window, InputEvent::Of(InputEvent::Type::FocusLost));
        break;
    case ShowCommand::Show:
    case ShowCommand::Restore:
        info.visible = true;
        if (info.minimised)
            Inject(window, InputEvent::Of(InputEvent::Type::Restored, info.clientWidth, info.clientHeight));
        Activate(window);
        break;
    case ShowCommand::ShowNoActivate:
        info.visible = true;
        break;
    case ShowCommand::Minimise:
        info.visible = true;
        if (!info.minimised)
            Inject(window, InputEvent::Of(InputEvent::Type::Minimised));
        if (mActive == window)
            Inject(window, InputEvent::Of(InputEvent::Type::FocusLost));
        break;
    }
}

void HeadlessBackend::SetWindowTitle(WindowHandle window, const std::wstring& title)
{
    auto it = mInfo.find(window);
    if (it != mInfo.end())
        it->second.title = title;
}

// Copies width*height pixels, so argb must hold at least that many.
bool HeadlessBackend::SetWindowIcon(WindowHandle window, const uint32_t* argb, int width, int height)
{
    auto it = mInfo.find(window);
    if (it == mInfo.end() || !argb || width <= 0 || height <= 0)
        return false;
    it->second.iconWidth = width;
    it->second.iconHeight = height;
    it->second.icon.assign(argb, argb + size_t(width) * size_t(height));
    return true;
}

// x and y are the outer frame's origin; the client origin is that point moved by the left and top
// insets. The move takes effect through a Moved event, and only when the position changes.
void HeadlessBackend::MoveWindow(WindowHandle window, int x, int y)
{
    auto it = mInfo.find(window);
    if (it == mInfo.end() || it->second.kind != WindowKind::Framed)
        return;
    int cx = x + mInsets.left;
    int cy = y + mInsets.top;
    if (cx != it->second.clientX || cy != it->second.clientY)
        Inject(window, InputEvent::Of(InputEvent::Type::Moved, cx, cy));
}

FrameInsets HeadlessBackend::GetFrameInsets(WindowHandle window) const
{
    auto it = mInfo.find(window);
    if (it == mInfo.end() || it->second.kind != WindowKind::Framed)
        return {};
    return mInsets;
}

// Non-framed windows have zero insets, so their rectangle is just the client area on the screen.
WinRect HeadlessBackend::GetWindowRect(WindowHandle window) const
{
    auto it = mInfo.find(window);
    if (it == mInfo.end())
        return {};
    const WindowInfo& i = it->second;
    FrameInsets f = GetFrameInsets(window);
    return {i.clientX - f.left, i.clientY - f.top, i.clientX + i.clientWidth + f.right,
            i.clientY + i.clientHeight + f.bottom};
}

WinRect HeadlessBackend::GetClientRect(WindowHandle window) const
{
    auto it = mInfo.find(window);
    if (it == mInfo.end())
        return {};
    return {0, 0, it->second.clientWidth, it->second.clientHeight};
}

WinPoint HeadlessBackend::ClientToScreen(WindowHandle window, WinPoint point) const
{
    auto it = mInfo.find(window);
    if (it == mInfo.end())
        return point;
    return {point.x + it->second.clientX, point.y + it->second.clientY};
}

WindowPlacement HeadlessBackend::GetWindowPlacement(WindowHandle window) const
{
    auto it = mInfo.find(window);
    if (it == mInfo.end())
        return {};
    const WindowInfo& i = it->second;
    WindowPlacement p;
    // Hidden takes precedence over minimised, and minimised over maximised.
    p.state = !i.visible ? ShowState::Hidden
              : i.minimised ? ShowState::Minimised
              : i.maximised ? ShowState::Maximised
                            : ShowState::Normal;
    p.normalRect = GetWindowRect(window);
    return p;
}

bool HeadlessBackend::IsWindowMinimised(WindowHandle window) const
{
    auto it = mInfo.find(window);
    return it != mInfo.end() && it->second.minimised;
}

bool HeadlessBackend::IsWindowVisible(WindowHandle window) const
{
    auto it = mInfo.find(window);
    return it != mInfo.end() && it->second.visible;
}

// A hidden window is never activated here.
void HeadlessBackend::SetForegroundWindow(WindowHandle window)
{
    auto it = mInfo.find(window);
    if (it != mInfo.end() && it->second.visible)
        Activate(window);
}

bool HeadlessBackend::SetClipboardText(const std::wstring& text)
{
    std::lock_guard lock(mMutex);
    mClipboard = text;
    return true;
}

std::wstring HeadlessBackend::GetClipboardText()
{
    std::lock_guard lock(mMutex);
    return mClipboard;
}

void HeadlessBackend::QueueMessageBoxAnswer(int answer)
{
    std::lock_guard lock(mMutex);
    mAnswers.push_back(answer);
}

std::vector<MessageBoxRecord> HeadlessBackend::MessageBoxTranscript() const
{
    std::lock_guard lock(mMutex);
    return mTranscript;
}

// The owner is ignored. A queued answer is used first, and each box is recorded with the answer it
// got.
int HeadlessBackend::MessageBox(WindowHandle, const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    std::lock_guard lock(mMutex);
    int answer = MessageBoxUnattendedAnswer(flags);
    if (!mAnswers.empty()) {
        answer = mAnswers.front();
        mAnswers.pop_front();
    }
    mTranscript.push_back({caption, text, flags, answer});
    return answer;
}

std::unique_ptr<AudioOutput> HeadlessBackend::OpenAudioOutput(AudioSource& source)
{
    return std::make_unique<NullAudioOutput>(source);
}

} // namespace Jorl::Platform
