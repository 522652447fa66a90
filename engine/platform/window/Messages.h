#pragma once
// Window messages as the engine's window procedure and the recorded demos
// know them: {window, message, wParam, lParam} with the message numbers and
// parameter encodings of the original platform, written out here as facts of
// those formats.
#include <cstdint>

namespace Jorl::Platform {

// A window of the platform layer; 0 is no window.
using WindowHandle = uint32_t;
inline constexpr WindowHandle kNoWindow = 0;
// Posting to this handle reaches every window of the process.
inline constexpr WindowHandle kBroadcastWindow = 0xFFFF;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

struct Message {
    WindowHandle window = kNoWindow;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;

    bool operator==(const Message&) const = default;
};

// The engine's window procedure; the layer calls it for every message it
// dispatches or sends to a window.
using WindowProc = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUERYENDSESSION = 0x0011;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_QUERYOPEN = 0x0013;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SYSCOLORCHANGE = 0x0015;
inline constexpr uint32_t WM_ENDSESSION = 0x0016;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_USER = 0x0400;
// Numbers handed out for registered message names start here.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// wParam of WM_SIZE.
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;

// wParam of WM_SYSCOMMAND.
inline constexpr WParam SC_NEXTWINDOW = 0xF040;
inline constexpr WParam SC_PREVWINDOW = 0xF050;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_SCREENSAVE = 0xF140;
inline constexpr WParam SC_MONITORPOWER = 0xF170;

// Key and button state in the wParam of mouse messages.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;

// One notch of the mouse wheel.
inline constexpr int WHEEL_DELTA = 120;

// Bits of the lParam of key and character messages.
inline constexpr LParam kKeyRepeatCountMask = 0xFFFF;
inline constexpr LParam kKeyAltDownBit = LParam(1) << 29;
inline constexpr LParam kKeyWasDownBit = LParam(1) << 30;
inline constexpr LParam kKeyReleasedBit = LParam(1) << 31;

// Two signed 16-bit coordinates in one lParam, as a 32-bit signed value.
inline constexpr LParam MakeLParam(int low, int high)
{
    return LParam(int32_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
inline constexpr int LParamX(LParam lParam) { return int16_t(uint16_t(uint32_t(lParam) & 0xFFFF)); }
inline constexpr int LParamY(LParam lParam) { return int16_t(uint16_t(uint32_t(lParam) >> 16)); }

// The wheel's wParam: the signed delta in the high half, key state below.
inline constexpr WParam MakeWheelWParam(int delta, WParam keys)
{
    return WParam((uint32_t(uint16_t(delta)) << 16) | (uint32_t(keys) & 0xFFFF));
}
inline constexpr int WheelDelta(WParam wParam) { return int16_t(uint16_t(uint32_t(wParam) >> 16)); }

} // namespace Jorl::Platform
