/*
 * Checks that MessageTranslator turns timed input events for one window into the exact window
 * messages, in order. Each case in Cases replays its steps through a fresh translator, passing
 * each step's time in milliseconds and a window origin of 100, 200, then compares everything
 * appended to the output vector. Held keys, modifier sides and the last click are state kept
 * inside the translator between calls, which is why case order within a step list matters. Further
 * tests cover the display-change message, key-state queries and the helpers that pack and unpack
 * message parameters.
 */
#include "engine/platform/window/MessageTranslator.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Jorl::Platform {

// gtest finds this printer through argument-dependent lookup. It must sit in Message's own
// namespace, outside the anonymous one, for failing comparisons to print messages this way. lParam
// is cast to uint64_t, so a negative value prints as its bit pattern in hex.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{w" << m.window << " msg 0x" << std::hex << m.message << " wp 0x" << m.wParam << " lp 0x"
        << uint64_t(m.lParam) << std::dec << "}";
}

namespace {

using Type = InputEvent::Type;

// An arbitrary handle that is only compared, never used as a real window.
constexpr WindowHandle W = 7;
// lParams of key messages: first press, repeat, release; with Alt held.
constexpr LParam kDown = 1;
constexpr LParam kRepeat = 1 | kKeyWasDownBit;
constexpr LParam kUp = 1 | kKeyWasDownBit | kKeyReleasedBit;
constexpr LParam kAltDown = kDown | kKeyAltDownBit;
constexpr LParam kAltUp = kUp | kKeyAltDownBit;

// atMs is passed to Translate as the event time, so the double-click cases depend on it.
struct Step {
    uint32_t atMs;
    InputEvent event;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Message> expected;
};

// Builds a message for window W; lParam defaults to 0 for messages that carry none.
Message M(uint32_t msg, WParam wp, LParam lp = 0) { return {W, msg, wp, lp}; }

InputEvent Sized(Type t, int w, int h) { return InputEvent::Of(t, w, h); }

const std::vector<Case>& Cases()
{
    // Keyboard rules in these cases. Left and right Ctrl or Alt are reported as the generic key.
    // Ctrl with a letter gives the letter's alphabet position as a character, so A gives 1, C
    // gives 3 and Z gives 26, and the typed text after it is dropped. Control characters and Ctrl
    // characters take the key's lParam, while typed text takes 1. Any Alt, left or right, makes
    // system key messages. Text typed with right Alt still arrives as an ordinary character.
    static const std::vector<Case> cases = {
        {"plain letter with its text",
         {{0, InputEvent::KeyDown('A')}, {0, InputEvent::Typed("a")}, {5, InputEvent::KeyUp('A')}},
         {M(WM_KEYDOWN, 'A', kDown), M(WM_CHAR, 'a', 1), M(WM_KEYUP, 'A', kUp)}},
        {"held key repeats with the was-down bit",
         {{0, InputEvent::KeyDown(VK_LEFT)}, {500, InputEvent::KeyDown(VK_LEFT)}, {530, InputEvent::KeyUp(VK_LEFT)}},
         {M(WM_KEYDOWN, VK_LEFT, kDown), M(WM_KEYDOWN, VK_LEFT, kRepeat), M(WM_KEYUP, VK_LEFT, kUp)}},
        {"Ctrl+C gives character 3, the text is not repeated",
         {{0, InputEvent::KeyDown(VK_LCONTROL)},
          {1, InputEvent::KeyDown('C')},
          {1, InputEvent::Typed("c")},
          {2, InputEvent::KeyUp('C')},
          {3, InputEvent::KeyUp(VK_LCONTROL)}},
         {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_KEYDOWN, 'C', kDown), M(WM_CHAR, 3, kDown), M(WM_KEYUP, 'C', kUp),
          M(WM_KEYUP, VK_CONTROL, kUp)}},
        {"Ctrl+A and Ctrl+Z bound the control letters; Shift does not change them",
         {{0, InputEvent::KeyDown(VK_RCONTROL)},
          {0, InputEvent::KeyDown(VK_SHIFT)},
          {1, InputEvent::KeyDown('A')},
          {2, InputEvent::KeyDown('Z')},
          {3, InputEvent::KeyDown('5')}},
         {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_KEYDOWN, VK_SHIFT, kDown), M(WM_KEYDOWN, 'A', kDown),
          M(WM_CHAR, 1, kDown), M(WM_KEYDOWN, 'Z', kDown), M(WM_CHAR, 26, kDown), M(WM_KEYDOWN, '5', kDown)}},
        {"Enter, Backspace, Tab and Escape give their control characters",
         {{0, InputEvent::KeyDown(VK_RETURN)},
          {1, InputEvent::KeyDown(VK_BACK)},
          {2, InputEvent::KeyDown(VK_TAB)},
          {3, InputEvent::KeyDown(VK_ESCAPE)}},
         {M(WM_KEYDOWN, VK_RETURN, kDown), M(WM_CHAR, 13, kDown), M(WM_KEYDOWN, VK_BACK, kDown), M(WM_CHAR, 8, kDown),
          M(WM_KEYDOWN, VK_TAB, kDown), M(WM_CHAR, 9, kDown), M(WM_KEYDOWN, VK_ESCAPE, kDown),
          M(WM_CHAR, 27, kDown)}},
        {"Alt makes system keys and system characters, its own release included",
         {{0, InputEvent::KeyDown(VK_LMENU)},
          {1, InputEvent::KeyDown('R')},
          {1, InputEvent::Typed("r")},
          {2, InputEvent::KeyUp('R')},
          {3, InputEvent::KeyUp(VK_LMENU)}},
         {M(WM_SYSKEYDOWN, VK_MENU, kAltDown), M(WM_SYSKEYDOWN, 'R', kAltDown), M(WM_SYSCHAR, 'r', kAltDown),
          M(WM_SYSKEYUP, 'R', kAltUp), M(WM_SYSKEYUP, VK_MENU, kAltUp)}},
        {"Alt+Enter is a system key with system character 13",
         {{0, InputEvent::KeyDown(VK_MENU)}, {1, InputEvent::KeyDown(VK_RETURN)}},
         {M(WM_SYSKEYDOWN, VK_MENU, kAltDown), M(WM_SYSKEYDOWN, VK_RETURN, kAltDown), M(WM_SYSCHAR, 13, kAltDown)}},
        {"Alt+F4 is a system key",
         {{0, InputEvent::KeyDown(VK_LMENU)}, {1, InputEvent::KeyDown(VK_F4)}},
         {M(WM_SYSKEYDOWN, VK_MENU, kAltDown), M(WM_SYSKEYDOWN, VK_F4, kAltDown)}},
        {"Ctrl with Alt is no system key and gives no control character",
         {{0, InputEvent::KeyDown(VK_LCONTROL)}, {1, InputEvent::KeyDown(VK_LMENU)}, {2, InputEvent::KeyDown('D')}},
         {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_KEYDOWN, VK_MENU, kAltDown), M(WM_KEYDOWN, 'D', kAltDown)}},
        {"text typed with right Alt (AltGr) stays ordinary text",
         {{0, InputEvent::KeyDown(VK_RMENU)}, {1, InputEvent::KeyDown('Q')}, {1, InputEvent::Typed("@")}},
         {M(WM_SYSKEYDOWN, VK_MENU, kAltDown), M(WM_SYSKEYDOWN, 'Q', kAltDown), M(WM_CHAR, '@', kAltDown)}},
        {"F10 alone is a system key",
         {{0, InputEvent::KeyDown(VK_F10)}, {1, InputEvent::KeyUp(VK_F10)}},
         {M(WM_SYSKEYDOWN, VK_F10, kDown), M(WM_SYSKEYUP, VK_F10, kUp)}},
        {"text becomes UTF-16 units, surrogate pairs included, control bytes dropped",
         {{0, InputEvent::Typed("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\t")}},
         {M(WM_CHAR, 0xE9, 1), M(WM_CHAR, 0x20AC, 1), M(WM_CHAR, 0xD83D, 1), M(WM_CHAR, 0xDE00, 1)}},
        {"focus loss forgets Ctrl: a later C is a plain key",
         {{0, InputEvent::KeyDown(VK_LCONTROL)}, {1, InputEvent::Of(Type::FocusLost)}, {2, InputEvent::KeyDown('C')}},
         {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_ACTIVATEAPP, 0), M(WM_KEYDOWN, 'C', kDown)}},
        {"double click: second press soon and near; the third press is plain again",
         {{1000, InputEvent::MouseMove(100, 200)},
          {1000, InputEvent::MouseDown(MouseButton::Left, 100, 200)},
          {1080, InputEvent::MouseUp(MouseButton::Left, 100, 200)},
          {1300, InputEvent::MouseDown(MouseButton::Left, 102, 198)},
          {1350, InputEvent::MouseUp(MouseButton::Left, 102, 198)},
          {1400, InputEvent::MouseDown(MouseButton::Left, 102, 198)}},
         {M(WM_MOUSEMOVE, 0, MakeLParam(100, 200)), M(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(100, 200)),
          M(WM_LBUTTONUP, 0, MakeLParam(100, 200)), M(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(102, 198)),
          M(WM_LBUTTONUP, 0, MakeLParam(102, 198)), M(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(102, 198))}},
        {"no double click when too late, too far, or another button",
         {{0, InputEvent::MouseDown(MouseButton::Left, 10, 10)},
          {501, InputEvent::MouseDown(MouseButton::Left, 10, 10)},
          {600, InputEvent::MouseDown(MouseButton::Left, 13, 10)},
          {700, InputEvent::MouseDown(MouseButton::Right, 13, 10)}},
         {M(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10)), M(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10)),
          M(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(13, 10)),
          M(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MakeLParam(13, 10))}},
        {"right and middle double clicks",
         {{0, InputEvent::MouseDown(MouseButton::Right, 5, 5)},
          {10, InputEvent::MouseUp(MouseButton::Right, 5, 5)},
          {20, InputEvent::MouseDown(MouseButton::Right, 5, 5)},
          {30, InputEvent::MouseUp(MouseButton::Right, 5, 5)},
          {40, InputEvent::MouseDown(MouseButton::Middle, 5, 5)},
          {50, InputEvent::MouseUp(MouseButton::Middle, 5, 5)},
          {60, InputEvent::MouseDown(MouseButton::Middle, 5, 5)}},
         {M(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(5, 5)), M(WM_RBUTTONUP, 0, MakeLParam(5, 5)),
          M(WM_RBUTTONDBLCLK, MK_RBUTTON, MakeLParam(5, 5)), M(WM_RBUTTONUP, 0, MakeLParam(5, 5)),
          M(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(5, 5)), M(WM_MBUTTONUP, 0, MakeLParam(5, 5)),
          M(WM_MBUTTONDBLCLK, MK_MBUTTON, MakeLParam(5, 5))}},
        {"signed coordinates outside the client area, modifier keys in wParam",
         {{0, InputEvent::KeyDown(VK_LSHIFT)},
          {1, InputEvent::MouseDown(MouseButton::Left, 3, 4)},
          {2, InputEvent::MouseMove(-5, -700)},
          {3, InputEvent::MouseUp(MouseButton::Left, -5, -700)}},
         {M(WM_KEYDOWN, VK_SHIFT, kDown), M(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(3, 4)),
          M(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MakeLParam(-5, -700)),
          M(WM_LBUTTONUP, MK_SHIFT, MakeLParam(-5, -700))}},
        {"wheel in steps of 120 with the pointer in screen coordinates",
         {{0, InputEvent::MouseMove(10, 20)}, {1, InputEvent::Wheel(1)}, {2, InputEvent::Wheel(-2)},
          {3, InputEvent::Wheel(0)}},
         {M(WM_MOUSEMOVE, 0, MakeLParam(10, 20)), M(WM_MOUSEWHEEL, MakeWheelWParam(120, 0), MakeLParam(110, 220)),
          M(WM_MOUSEWHEEL, MakeWheelWParam(-240, 0), MakeLParam(110, 220))}},
        {"window state changes",
         {{0, InputEvent::Of(Type::FocusGained)},
          {1, InputEvent::Of(Type::Minimised)},
          {2, Sized(Type::Restored, 1024, 768)},
          {3, Sized(Type::Maximised, 1280, 1000)},
          {4, Sized(Type::Moved, -10, 40)},
          {5, InputEvent::Of(Type::Exposed)},
          {6, InputEvent::Of(Type::CloseRequested)},
          {7, InputEvent::Of(Type::EndSession)},
          {8, InputEvent::Of(Type::MouseEnter)}},
         {M(WM_ACTIVATEAPP, 1), M(WM_SIZE, SIZE_MINIMIZED, 0), M(WM_SIZE, SIZE_RESTORED, MakeLParam(1024, 768)),
          M(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(1280, 1000)), M(WM_MOVE, 0, MakeLParam(-10, 40)), M(WM_PAINT, 0),
          M(WM_CLOSE, 0), M(WM_ENDSESSION, 1)}},
    };
    // Mouse rules in the cases above. A second press of the same button 220 ms later and 2 pixels
    // away is a double click, but a press 501 ms later or 3 pixels away is not. Buttons still held
    // show in wParam, so the right press at 700 carries both buttons. Wheel steps are multiplied
    // by 120, and Wheel(0) sends nothing. MouseEnter is the only listed event that sends no
    // message.
    return cases;
}

TEST(MessageTranslator, EventsBecomeTheExactMessages)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A fresh translator per case keeps held keys and the last click from carrying into the
        // next case.
        MessageTranslator translator;
        std::vector<Message> out;
        for (const Step& s : c.steps)
            translator.Translate(W, s.event, s.atMs, 100, 200, out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(MessageTranslator, DisplayChangeCarriesDepthAndSize)
{
    MessageTranslator translator;
    InputEvent e = InputEvent::Of(Type::DisplayChanged, 1920, 1080);
    // The depth is set after construction because Of takes only the two sizes. It travels in
    // wParam, and the size in lParam.
    e.bits = 16;
    std::vector<Message> out;
    translator.Translate(W, e, 0, 0, 0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_DISPLAYCHANGE);
    EXPECT_EQ(out[0].wParam, 16u);
    EXPECT_EQ(LParamX(out[0].lParam), 1920);
    EXPECT_EQ(LParamY(out[0].lParam), 1080);
}

TEST(MessageTranslator, KeyStateFollowsTheMessages)
{
    MessageTranslator translator;
    std::vector<Message> out;
    translator.Translate(W, InputEvent::KeyDown(VK_RCONTROL), 0, 0, 0, out);
    translator.Translate(W, InputEvent::KeyDown(VK_LCONTROL), 0, 0, 0, out);
    translator.Translate(W, InputEvent::KeyUp(VK_LCONTROL), 0, 0, 0, out);
    // The right key is still held.
    EXPECT_TRUE(translator.IsKeyDown(VK_CONTROL));
    // Each side is tracked on its own. The generic Ctrl reads as down while either side is held,
    // here the right one.
    EXPECT_TRUE(translator.IsKeyDown(VK_RCONTROL));
    EXPECT_FALSE(translator.IsKeyDown(VK_LCONTROL));
    translator.Translate(W, InputEvent::KeyDown('X'), 1234, 0, 0, out);
    // LastInputTime is the atMs of the most recent event passed to Translate.
    EXPECT_EQ(translator.LastInputTime(), 1234u);
    // ReleaseAll clears every held key, sided and generic alike.
    translator.ReleaseAll();
    EXPECT_FALSE(translator.IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(translator.IsKeyDown('X'));
}

TEST(MessageParameters, SignedHalvesRoundTrip)
{
    struct {
        int x, y;
    } points[] = {{0, 0}, {1023, 767}, {-1, -1}, {-32768, 32767}, {-5, 300}};
    for (auto p : points) {
        LParam l = MakeLParam(p.x, p.y);
        EXPECT_EQ(LParamX(l), p.x);
        EXPECT_EQ(LParamY(l), p.y);
    }
    // A negative y makes the 32-bit value negative, as the original's did.
    EXPECT_LT(MakeLParam(0, -1), 0);
    // The wheel delta sits beside the key flags in wParam and is recovered signed, whatever the
    // flags.
    EXPECT_EQ(WheelDelta(MakeWheelWParam(-240, MK_LBUTTON)), -240);
    // One notch of 120 divides by WHEEL_DELTA to a single step.
    EXPECT_EQ(WheelDelta(MakeWheelWParam(120, 0)) / WHEEL_DELTA, 1);
}

} // namespace
} // namespace Jorl::Platform
