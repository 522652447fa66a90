#pragma once
// What a backend reports about a window, before it becomes window messages:
// the SDL backend makes these from SDL events, tests inject them into the
// headless backend. Both then go through the same MessageTranslator.
#include <cstdint>
#include <string>

namespace Jorl::Platform {

enum class MouseButton : uint8_t { Left, Middle, Right };

struct InputEvent {
    enum class Type : uint8_t {
        KeyDown,        // key: virtual-key code (left/right codes allowed for Shift, Ctrl, Alt)
        KeyUp,          // key
        Text,           // text: UTF-8 typed by the user (no control characters)
        MouseMove,      // x, y: client coordinates, may be negative while captured
        MouseDown,      // button, x, y
        MouseUp,        // button, x, y
        MouseWheel,     // steps: notches, positive away from the user
        MouseEnter,     // the pointer entered the client area
        MouseLeave,     // the pointer left the client area
        FocusGained,    // the window became the active one
        FocusLost,
        Minimised,
        Restored,       // x, y: client size
        Maximised,      // x, y: client size
        Moved,          // x, y: client origin on the screen
        Resized,        // x, y: client size
        CloseRequested, // the user asked to close the window
        Exposed,        // the window must be repainted
        DisplayChanged, // x, y: desktop size; bits: desktop bits per pixel
        EndSession,     // the user's session ends (termination signal)
    };

    Type type = Type::KeyDown;
    uint32_t key = 0;
    MouseButton button = MouseButton::Left;
    int x = 0;
    int y = 0;
    int steps = 0;
    int bits = 32;
    std::string text;

    static InputEvent KeyDown(uint32_t vk) { return WithKey(Type::KeyDown, vk); }
    static InputEvent KeyUp(uint32_t vk) { return WithKey(Type::KeyUp, vk); }
    static InputEvent Typed(std::string utf8)
    {
        InputEvent e;
        e.type = Type::Text;
        e.text = std::move(utf8);
        return e;
    }
    static InputEvent MouseMove(int x, int y) { return At(Type::MouseMove, x, y); }
    static InputEvent MouseDown(MouseButton b, int x, int y)
    {
        InputEvent e = At(Type::MouseDown, x, y);
        e.button = b;
        return e;
    }
    static InputEvent MouseUp(MouseButton b, int x, int y)
    {
        InputEvent e = At(Type::MouseUp, x, y);
        e.button = b;
        return e;
    }
    static InputEvent Wheel(int steps)
    {
        InputEvent e;
        e.type = Type::MouseWheel;
        e.steps = steps;
        return e;
    }
    static InputEvent Of(Type t, int x = 0, int y = 0) { return At(t, x, y); }

private:
    static InputEvent WithKey(Type t, uint32_t vk)
    {
        InputEvent e;
        e.type = t;
        e.key = vk;
        return e;
    }
    static InputEvent At(Type t, int x, int y)
    {
        InputEvent e;
        e.type = t;
        e.x = x;
        e.y = y;
        return e;
    }
};

} // namespace Jorl::Platform
