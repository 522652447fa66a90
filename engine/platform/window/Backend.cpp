/*
 * Keeps the window system's shared bookkeeping above the native layer: a map of window entries
 * with their procedures and user data, one mutex-guarded message queue, window timers, mouse
 * capture and the pointer's last position. Native events reach DeliverInput, which turns them
 * through the translator into queued messages, while PostMessage queues from any thread and wakes
 * a waiting main thread through WakeWaiter. PeekMessage drains the queue, expands broadcasts and
 * falls back to due timers, and DispatchMessage or SendMessage then calls the window procedure or
 * DefWindowProc. Destroying a window also drops its timers, queued messages, capture and hover
 * state.
 */
#include "engine/platform/window/Backend.h"

#include "engine/platform/audio/AudioOutput.h"
#include "engine/platform/system/Time.h"
#include "engine/platform/window/VirtualKeys.h"

#include <algorithm>
#include <utility>
#include <strings.h>

namespace Jorl::Platform {
namespace {

// Packs both coordinates into one 64-bit word so the pair is stored and read atomically together;
// x takes the high half, and the casts through uint32_t keep negative values intact, e.g. (-1, 2)
// gives 0xFFFFFFFF00000002.
uint64_t PackPoint(int x, int y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
// Reverses PackPoint, restoring the sign of each half.
WinPoint UnpackPoint(uint64_t v) { return {int32_t(uint32_t(v >> 32)), int32_t(uint32_t(v))}; }

// True when tick count `now` is at or after `due`, across the 32-bit wrap.
bool Reached(uint32_t now, uint32_t due) { return int32_t(now - due) >= 0; }

} // namespace

Backend::~Backend() = default;

// The base backend has no sound output to open.
std::unique_ptr<AudioOutput> Backend::OpenAudioOutput(AudioSource&) { return nullptr; }

const Backend::WindowEntry* Backend::Find(WindowHandle window) const
{
    auto it = mWindows.find(window);
    return it == mWindows.end() ? nullptr : &it->second;
}

WindowHandle Backend::CreateWindow(const WindowParams& params)
{
    // Handles are handed out in increasing order and not reused while they keep increasing; the
    // broadcast value is skipped so no real window can take it.
    WindowHandle window = mNextWindow++;
    if (mNextWindow == kBroadcastWindow)
        ++mNextWindow;
    // The entry exists before NativeCreateWindow runs, so native code and messages sent during
    // creation find the window; on failure it is taken out again.
    mWindows[window] = WindowEntry{params.kind, params.proc, nullptr, false};
    if (!NativeCreateWindow(window, params)) {
        mWindows.erase(window);
        return kNoWindow;
    }
    // WM_CREATE goes straight to the procedure rather than through the queue, and only after the
    // native window exists.
    SendMessage(window, WM_CREATE, 0, 0);
    return window;
}

void Backend::DestroyWindow(WindowHandle window)
{
    auto it = mWindows.find(window);
    // The destroying flag makes a second call, such as one made from a WM_DESTROY handler, return
    // at once instead of recursing.
    if (it == mWindows.end() || it->second.destroying)
        return;
    it->second.destroying = true;
    // WM_DESTROY is sent while the entry is still in the map, so the procedure can still read its
    // user data.
    SendMessage(window, WM_DESTROY, 0, 0);
    if (mCapture == window)
        ReleaseCapture();
    NativeDestroyWindow(window);
    mWindows.erase(window);
    // Timers and queued messages for the handle are removed too, so nothing is left behind for the
    // removed window.
    std::erase_if(mTimers, [window](const Timer& t) { return t.window == window; });
    {
        std::lock_guard lock(mQueueMutex);
        std::erase_if(mQueue, [window](const Message& m) { return m.window == window; });
    }
    // The hover window is cleared only if it is still this one; a different window stored there is
    // left in place.
    WindowHandle expected = window;
    mMouseWindow.compare_exchange_strong(expected, kNoWindow);
}

bool Backend::IsWindow(WindowHandle window) const { return Find(window) != nullptr; }

WindowKind Backend::GetWindowKind(WindowHandle window) const
{
    const WindowEntry* w = Find(window);
    // An unknown handle reads as MessageOnly.
    return w ? w->kind : WindowKind::MessageOnly;
}

void Backend::SetWindowUserData(WindowHandle window, void* data)
{
    auto it = mWindows.find(window);
    if (it != mWindows.end())
        it->second.userData = data;
}

void* Backend::GetWindowUserData(WindowHandle window) const
{
    const WindowEntry* w = Find(window);
    return w ? w->userData : nullptr;
}

std::vector<WindowHandle> Backend::Windows() const
{
    std::vector<WindowHandle> out;
    // std::map keeps handles sorted, so while handles keep increasing this is creation order.
    for (const auto& [handle, entry] : mWindows)
        out.push_back(handle);
    return out;
}

void Backend::ReleaseAllWindows()
{
    // Only the native side is torn down: no WM_DESTROY is sent, and capture is cleared directly
    // without NativeCapture.
    for (WindowHandle window : Windows())
        NativeDestroyWindow(window);
    mWindows.clear();
    mTimers.clear();
    mCapture = kNoWindow;
    std::lock_guard lock(mQueueMutex);
    mQueue.clear();
}

uint32_t Backend::RegisterWindowMessage(std::string_view name)
{
    if (name.empty())
        return 0;
    // Linear search with a case-insensitive comparison; the sizes are checked first because
    // strncasecmp alone would also accept a name that is a prefix of a longer one.
    for (size_t i = 0; i < mRegisteredNames.size(); ++i) {
        const std::string& known = mRegisteredNames[i];
        if (known.size() == name.size() && strncasecmp(known.data(), name.data(), name.size()) == 0)
            return kFirstRegisteredMessage + uint32_t(i);
    }
    // Numbers stay within 16 bits; once they would pass 0xFFFF, new names get 0 while names
    // already known still resolve.
    if (kFirstRegisteredMessage + mRegisteredNames.size() > 0xFFFF)
        return 0;
    mRegisteredNames.emplace_back(name);
    // A name's number is its index plus kFirstRegisteredMessage, e.g. the third name registered
    // gets kFirstRegisteredMessage + 2.
    return kFirstRegisteredMessage + uint32_t(mRegisteredNames.size() - 1);
}

bool Backend::PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    {
        std::lock_guard lock(mQueueMutex);
        // The window is not checked here; PeekMessage drops the message later if the window is
        // gone.
        mQueue.push_back({window, message, wParam, lParam});
    }
    // Waking happens after the lock is released, so the woken thread can take the lock straight
    // away.
    WakeWaiter();
    return true;
}

void Backend::WakeWaiter()
{
    // The waiting flag is set before the waiter looks at the queue: either
    // it finds what was queued there or it is woken.
    if (!mWaiting.load())
        return;
    // A native wait is ended through the backend; otherwise the main thread sleeps on
    // mQueueFilled.
    if (CanWaitForEvents())
        WakeNativeWait();
    else
        mQueueFilled.notify_all();
}

void Backend::WakeWaiting()
{
    {
        std::lock_guard lock(mQueueMutex);
        // Set under the lock so the waiter's predicate and the exchange in WaitForMessage see it
        // consistently.
        mWakeRequested = true;
    }
    WakeWaiter();
}

bool Backend::WaitForMessage(uint32_t due)
{
    Clock& clock = CurrentClock();
    {
        std::lock_guard lock(mQueueMutex);
        // A queued message or a pending wake ends the call before any waiting; the exchange
        // consumes the wake so it ends only one wait.
        if (!mQueue.empty() || std::exchange(mWakeRequested, false))
            return true;
    }
    if (clock.IsVirtual())
        return WaitOnVirtualClock(due);
    const uint64_t now = clock.NowNanoseconds();
    const uint64_t deadline = TickDeadline(due, now);
    // A due tick already passed returns false at once, without raising the waiting flag.
    if (deadline <= now)
        return false;
    // The flag goes up before the queue is checked again, so a post landing between the first
    // check and the wait is either seen by that check or calls WakeWaiter.
    mWaiting.store(true);
    bool arrived;
    if (CanWaitForEvents()) {
        {
            std::lock_guard lock(mQueueMutex);
            // This second look under the lock closes the gap between the first check and raising
            // mWaiting.
            arrived = !mQueue.empty() || std::exchange(mWakeRequested, false);
        }
        // The native wait is skipped when something already arrived.
        arrived = arrived || NativeWaitForEvents(deadline);
        // A wake asked for meanwhile ended this wait (its event came).
        std::lock_guard lock(mQueueMutex);
        mWakeRequested = false;
    } else {
        // The system clock is the one the steady clock reads.
        std::unique_lock lock(mQueueMutex);
        const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadline)};
        // The predicate guards against spurious wakeups; the result is false only when the
        // deadline passes with nothing queued or asked for.
        arrived = mQueueFilled.wait_until(lock, until, [this] { return !mQueue.empty() || mWakeRequested; });
        mWakeRequested = false;
    }
    mWaiting.store(false);
    return arrived;
}

bool Backend::WaitOnVirtualClock(uint32_t due)
{
    // The base version only advances the clock and reports that nothing arrived.
    SleepUntilTick(due);
    return false;
}

LResult Backend::SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // Unknown or destroyed handles answer 0 without calling anything.
    const WindowEntry* w = Find(window);
    if (!w)
        return 0;
    // A window without a procedure gets the default handling.
    if (w->proc)
        return w->proc(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

LResult Backend::DispatchMessage(const Message& message)
{
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

LResult Backend::DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+F4 posts WM_CLOSE rather than sending it, so the close reaches the procedure through
        // the queue.
        if (wParam == VK_F4 && (lParam & kKeyAltDownBit))
            PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

bool Backend::PeekMessage(Message& out)
{
    bool empty;
    {
        std::lock_guard lock(mQueueMutex);
        empty = mQueue.empty();
    }
    // Native events and sources are polled only when the queue is empty, so messages already
    // queued stay ahead of fresh input.
    if (empty) {
        PumpNativeEvents();
        // A copy of the source list is walked, so a source may add or remove sources while being
        // polled.
        for (MessageSource* source : std::vector<MessageSource*>(mSources))
            source->PollMessages(*this);
    }
    for (;;) {
        Message m;
        {
            std::lock_guard lock(mQueueMutex);
            if (mQueue.empty())
                break;
            m = mQueue.front();
            mQueue.pop_front();
            if (m.window == kBroadcastWindow) {
                // One copy per window, in their order, ahead of everything else.
                size_t at = 0;
                // Copies go in at the front in map order and the loop goes on, so the next
                // iteration takes the first window's copy; with no windows the broadcast simply
                // disappears.
                for (const auto& [handle, entry] : mWindows)
                    mQueue.insert(mQueue.begin() + ptrdiff_t(at++), {handle, m.message, m.wParam, m.lParam});
                continue;
            }
        }
        // A window's messages die with it; window 0 carries messages for the loop itself.
        if (m.window != kNoWindow && !IsWindow(m.window))
            continue;
        out = m;
        return true;
    }
    // Timers are consulted only once the queue holds nothing deliverable.
    return NextTimerMessage(out);
}

bool Backend::NextTimerMessage(Message& out)
{
    if (mTimers.empty())
        return false;
    uint32_t now = GetTickCount();
    for (Timer& t : mTimers) {
        // The first due timer in the list wins; others wait for a later call.
        if (!Reached(now, t.due))
            continue;
        // The due time moves one period on; if that is still past, it restarts a period from now
        // so missed ticks are not replayed. E.g. period 10, due 100, now 135: 110 is past, so due
        // becomes 145.
        t.due += t.period;
        if (Reached(now, t.due))
            t.due = now + t.period;
        out = {t.window, WM_TIMER, WParam(t.id), 0};
        return true;
    }
    return false;
}

bool Backend::SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs)
{
    if (!IsWindow(window))
        return false;
    // A period of 0 becomes 1 ms.
    periodMs = std::max<uint32_t>(periodMs, 1);
    uint32_t due = GetTickCount() + periodMs;
    for (Timer& t : mTimers) {
        // A matching window and id restarts that timer with the new period instead of adding a
        // second one.
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return true;
        }
    }
    mTimers.push_back({window, id, periodMs, due});
    return true;
}

bool Backend::KillTimer(WindowHandle window, uintptr_t id)
{
    // True only when a timer was removed.
    return std::erase_if(mTimers, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

void Backend::AddMessageSource(MessageSource* source)
{
    // Null and duplicate sources are ignored.
    if (source && std::find(mSources.begin(), mSources.end(), source) == mSources.end())
        mSources.push_back(source);
}

void Backend::RemoveMessageSource(MessageSource* source) { std::erase(mSources, source); }

void Backend::SetCapture(WindowHandle window)
{
    // Only existing windows can take capture; setting the same window again does nothing.
    if (!IsWindow(window) || mCapture == window)
        return;
    // The previous holder's native capture is turned off before the new one's is turned on.
    if (mCapture != kNoWindow)
        NativeCapture(mCapture, false);
    mCapture = window;
    NativeCapture(window, true);
}

void Backend::ReleaseCapture()
{
    if (mCapture == kNoWindow)
        return;
    WindowHandle window = mCapture;
    // mCapture is cleared before NativeCapture, so a nested call finds no capture and does not
    // release it twice.
    mCapture = kNoWindow;
    NativeCapture(window, false);
}

// Relaxed order suffices because the one packed word carries both coordinates together.
WinPoint Backend::GetCursorPos() const { return UnpackPoint(mMousePosition.load(std::memory_order_relaxed)); }

bool Backend::IsCursorInClient(WindowHandle window) const
{
    // Only the window the pointer last entered can contain it; the position is then checked
    // against that window's client rectangle.
    if (window == kNoWindow || mMouseWindow.load() != window)
        return false;
    WinPoint p = GetCursorPos();
    WinRect client = GetClientRect(window);
    return client.Contains(p.x, p.y);
}

void Backend::DeliverInput(WindowHandle window, const InputEvent& event)
{
    // Events for unknown windows are dropped before any state changes.
    if (!IsWindow(window))
        return;
    using Type = InputEvent::Type;
    switch (event.type) {
    case Type::MouseEnter:
        mMouseWindow.store(window);
        break;
    case Type::MouseLeave: {
        WindowHandle expected = window;
        // A leave clears the hover window only if it is this one, so a late leave after entering
        // another window keeps the new one.
        mMouseWindow.compare_exchange_strong(expected, kNoWindow);
        break;
    }
    case Type::MouseMove:
    case Type::MouseDown:
    case Type::MouseUp:
        // Only move and button events update the stored position.
        mMousePosition.store(PackPoint(event.x, event.y), std::memory_order_relaxed);
        break;
    case Type::FocusLost:
        // Losing focus ends mouse capture.
        ReleaseCapture();
        break;
    default:
        break;
    }

    std::vector<Message> messages;
    // The translator gets the client origin in screen coordinates along with the current tick.
    WinPoint origin = ClientToScreen(window, {0, 0});
    mTranslator.Translate(window, event, GetTickCount(), origin.x, origin.y, messages);
    // The lock covers the whole batch, so one event's messages stay together in the queue.
    std::lock_guard lock(mQueueMutex);
    for (const Message& m : messages) {
        // Repainting once covers any number of requests.
        if (m.message == WM_PAINT && std::any_of(mQueue.begin(), mQueue.end(), [&](const Message& q) {
                return q.window == m.window && q.message == WM_PAINT;
            }))
            continue;
        mQueue.push_back(m);
    }
}

} // namespace Jorl::Platform
