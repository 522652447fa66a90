/*
 * Translate is the only public way in. Each event updates the translator's state and appends zero
 * or more messages to out, through Key, Text and Button for input and directly for window events.
 * Held keys (by sided code), held buttons (a bit mask), the last pointer position and the last
 * press that may begin a double click persist between calls, so events must be fed in the order
 * they happened. Character messages depend on which modifiers Key has recorded as down.
 */
#include "engine/platform/window/MessageTranslator.h"

#include "engine/platform/system/TextEncoding.h"

#include <cstdlib>

namespace Jorl::Platform {
namespace {

// The generic Shift, Ctrl and Alt codes stand for the left-hand key.
uint32_t PhysicalKey(uint32_t vk)
{
    // So KeyDown(VK_SHIFT) marks mKeys[VK_LSHIFT], and IsKeyDown(VK_SHIFT) then reports it.
    switch (vk) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    default:
        return vk;
    }
}

// Left is 1, Middle 2 and Right 4, following the enum's order.
uint8_t ButtonBit(MouseButton b) { return uint8_t(1u << unsigned(b)); }

uint32_t ButtonMessage(MouseButton b, bool down, bool doubleClick)
{
    switch (b) {
    case MouseButton::Left:
        return down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case MouseButton::Right:
        return down ? (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case MouseButton::Middle:
        return down ? (doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    }
    return WM_NULL;
}

} // namespace

bool MessageTranslator::IsKeyDown(uint32_t vk) const
{
    switch (vk) {
    case VK_SHIFT:
        return Down(VK_LSHIFT) || Down(VK_RSHIFT);
    case VK_CONTROL:
        return Ctrl();
    case VK_MENU:
        return Alt();
    default:
        return Down(vk);
    }
}

void MessageTranslator::ReleaseAll()
{
    mKeys.fill(false);
    mButtons = 0;
    mClickArmed = false;
}

WParam MessageTranslator::MouseKeys() const
{
    WParam keys = 0;
    if (mButtons & ButtonBit(MouseButton::Left))
        keys |= MK_LBUTTON;
    if (mButtons & ButtonBit(MouseButton::Right))
        keys |= MK_RBUTTON;
    if (mButtons & ButtonBit(MouseButton::Middle))
        keys |= MK_MBUTTON;
    if (IsKeyDown(VK_SHIFT))
        keys |= MK_SHIFT;
    if (Ctrl())
        keys |= MK_CONTROL;
    return keys;
}

void MessageTranslator::Key(WindowHandle window, uint32_t vk, bool down, std::vector<Message>& out)
{
    uint32_t physical = PhysicalKey(vk);
    // Code 0 and codes from 256 up have no slot in mKeys and produce no message.
    if (physical == 0 || physical >= mKeys.size())
        return;
    uint32_t neutral = SideNeutralKey(physical);
    // A second KeyDown with no KeyUp between is a repeat and gets the was-down bit.
    bool wasDown = mKeys[physical];
    if (down)
        mKeys[physical] = true;
    // Alt and Ctrl as they stand while the key goes down, or just before it
    // comes up: releasing Alt is itself a system key.
    bool ctrl = Ctrl();
    bool alt = Alt();
    if (!down)
        mKeys[physical] = false;
    // Examples: Alt then X down gives WM_SYSKEYDOWN, and Ctrl+Alt+X gives WM_KEYDOWN. F10 alone is
    // a system key. Releasing left Alt reads alt as still down, so it gives WM_SYSKEYUP with the
    // Alt bit.
    bool system = (alt && !ctrl) || (neutral == VK_F10 && !ctrl);

    LParam lParam = 1;
    if (alt)
        lParam |= kKeyAltDownBit;
    if (!down || wasDown)
        lParam |= kKeyWasDownBit;
    if (!down)
        lParam |= kKeyReleasedBit;

    if (!down) {
        out.push_back({window, system ? WM_SYSKEYUP : WM_KEYUP, neutral, lParam});
        return;
    }
    out.push_back({window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, neutral, lParam});

    // The characters the platform derives from keys; typed text never holds them.
    WParam ch = 0;
    switch (neutral) {
    case VK_RETURN:
        ch = 13;
        break;
    case VK_BACK:
        ch = 8;
        break;
    case VK_TAB:
        ch = 9;
        break;
    case VK_ESCAPE:
        ch = 27;
        break;
    default:
        // Ctrl+C gives 'C' - 'A' + 1 = 3; with Alt also held, no character follows.
        if (ctrl && !alt && neutral >= 'A' && neutral <= 'Z')
            ch = neutral - 'A' + 1;
        break;
    }
    if (ch != 0)
        out.push_back({window, (alt && !ctrl) ? WM_SYSCHAR : WM_CHAR, ch, lParam});
}

void MessageTranslator::Text(WindowHandle window, const std::string& utf8, std::vector<Message>& out)
{
    // With Ctrl alone the keys already gave their control characters.
    if (Ctrl() && !Alt())
        return;
    // Right Alt is AltGr on many layouts: its characters are ordinary text.
    bool system = Down(VK_LMENU) && !Ctrl();
    LParam lParam = 1 | (Alt() ? kKeyAltDownBit : 0);
    // Each UTF-16 unit becomes one message, so a character beyond the basic plane arrives as two.
    // Control units are skipped because Key has already produced them.
    for (wchar_t unit : Utf8ToUtf16(utf8)) {
        uint32_t u = uint32_t(unit) & 0xFFFF;
        if (u < 0x20 || u == 0x7F)
            continue;
        out.push_back({window, system ? WM_SYSCHAR : WM_CHAR, WParam(u), lParam});
    }
}

void MessageTranslator::Button(WindowHandle window, const InputEvent& event, uint32_t nowMs,
                               std::vector<Message>& out)
{
    uint8_t bit = ButtonBit(event.button);
    bool down = event.type == InputEvent::Type::MouseDown;
    bool doubleClick = false;
    if (down) {
        // The unsigned subtraction stays right when the tick count wraps. Example: a left press at
        // 1000 ms at (10,10), then one at 1400 ms at (12,9) in the same window, is a double click.
        // At 1501 ms, or at (13,10), it is a plain press that arms the next.
        doubleClick = mClickArmed && mClickButton == event.button && mClickWindow == window &&
                      nowMs - mClickTime <= kDoubleClickMs && std::abs(event.x - mClickX) <= kDoubleClickDistance &&
                      std::abs(event.y - mClickY) <= kDoubleClickDistance;
        // A double click ends the sequence: the next press is a plain one.
        mClickArmed = !doubleClick;
        mClickButton = event.button;
        mClickTime = nowMs;
        mClickX = event.x;
        mClickY = event.y;
        mClickWindow = window;
        // Buttons are updated before MouseKeys is read, so a press's wParam includes its own
        // button and a release's does not.
        mButtons |= bit;
    } else {
        mButtons &= uint8_t(~bit);
    }
    out.push_back({window, ButtonMessage(event.button, down, doubleClick), MouseKeys(), MakeLParam(event.x, event.y)});
}

void MessageTranslator::Translate(WindowHandle window, const InputEvent& event, uint32_t nowMs, int screenX,
                                  int screenY, std::vector<Message>& out)
{
    using Type = InputEvent::Type;
    switch (event.type) {
    case Type::KeyDown:
    case Type::KeyUp:
        // Only key, text, pointer and nonzero wheel input update the last input time; window
        // events leave it.
        mLastInputTime = nowMs;
        Key(window, event.key, event.type == Type::KeyDown, out);
        break;
    case Type::Text:
        mLastInputTime = nowMs;
        Text(window, event.text, out);
        break;
    case Type::MouseMove:
        mLastInputTime = nowMs;
        // Kept for the wheel message, whose event carries no position.
        mMouseX = event.x;
        mMouseY = event.y;
        out.push_back({window, WM_MOUSEMOVE, MouseKeys(), MakeLParam(event.x, event.y)});
        break;
    case Type::MouseDown:
    case Type::MouseUp:
        mLastInputTime = nowMs;
        mMouseX = event.x;
        mMouseY = event.y;
        Button(window, event, nowMs, out);
        break;
    case Type::MouseWheel: {
        if (event.steps == 0)
            break;
        mLastInputTime = nowMs;
        int steps = event.steps;
        // The delta is a signed 16-bit field.
        const int limit = 32767 / WHEEL_DELTA;
        steps = steps > limit ? limit : (steps < -limit ? -limit : steps);
        out.push_back({window, WM_MOUSEWHEEL, MakeWheelWParam(steps * WHEEL_DELTA, MouseKeys()),
                       MakeLParam(screenX + mMouseX, screenY + mMouseY)});
        break;
    }
    case Type::MouseEnter:
    case Type::MouseLeave:
        // Entering and leaving produce no message and leave the state as it was.
        break;
    case Type::FocusGained:
        out.push_back({window, WM_ACTIVATEAPP, 1, 0});
        break;
    case Type::FocusLost:
        // Held keys and buttons are forgotten without any up messages, so keys held when the focus
        // went do not stay down in mKeys.
        ReleaseAll();
        out.push_back({window, WM_ACTIVATEAPP, 0, 0});
        break;
    case Type::Minimised:
        out.push_back({window, WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case Type::Restored:
    // Both report SIZE_RESTORED with the new client size.
    case Type::Resized:
        out.push_back({window, WM_SIZE, SIZE_RESTORED, MakeLParam(event.x, event.y)});
        break;
    case Type::Maximised:
        out.push_back({window, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(event.x, event.y)});
        break;
    case Type::Moved:
        out.push_back({window, WM_MOVE, 0, MakeLParam(event.x, event.y)});
        break;
    case Type::CloseRequested:
        out.push_back({window, WM_CLOSE, 0, 0});
        break;
    case Type::Exposed:
        out.push_back({window, WM_PAINT, 0, 0});
        break;
    case Type::DisplayChanged:
        out.push_back({window, WM_DISPLAYCHANGE, WParam(event.bits), MakeLParam(event.x, event.y)});
        break;
    case Type::EndSession:
        out.push_back({window, WM_ENDSESSION, 1, 0});
        break;
    }
}

} // namespace Jorl::Platform
