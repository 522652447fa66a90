#pragma once
// Turns a backend's input events into the window messages the engine's
// window procedure expects, with the original platform's conventions: key
// messages carry side-neutral virtual keys, keys pressed with Alt (and not
// Ctrl) are system keys, the control characters that the platform derives
// from keys (Enter, Backspace, Tab, Escape, Ctrl+A..Z) come as character
// messages, typed text comes as UTF-16 units, a second click of the same
// button soon enough and near enough is a double click, and the wheel moves in
// steps of 120.
#include "engine/platform/window/InputEvent.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/window/VirtualKeys.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Jorl::Platform {

class MessageTranslator {
public:
    // The platform's defaults: two clicks within 500 ms and within 2 pixels
    // each way make a double click.
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 2;

    // nowMs: the tick count of the event; screenX/Y: the window's client
    // origin on the screen (the wheel's lParam is in screen coordinates).
    void Translate(WindowHandle window, const InputEvent& event, uint32_t nowMs, int screenX, int screenY,
                   std::vector<Message>& out);

    // The key state as the messages so far have left it; left and right
    // variants and the side-neutral code of Shift, Ctrl and Alt all answer.
    bool IsKeyDown(uint32_t vk) const;
    // Forgets held keys and buttons (the window lost the focus).
    void ReleaseAll();
    // The tick count of the last key or mouse input, 0 before any.
    uint32_t LastInputTime() const { return mLastInputTime; }

private:
    bool Down(uint32_t vk) const { return vk < mKeys.size() && mKeys[vk]; }
    bool Ctrl() const { return Down(VK_LCONTROL) || Down(VK_RCONTROL); }
    bool Alt() const { return Down(VK_LMENU) || Down(VK_RMENU); }
    WParam MouseKeys() const;
    void Key(WindowHandle window, uint32_t vk, bool down, std::vector<Message>& out);
    void Text(WindowHandle window, const std::string& utf8, std::vector<Message>& out);
    void Button(WindowHandle window, const InputEvent& event, uint32_t nowMs, std::vector<Message>& out);

    std::array<bool, 256> mKeys{};
    uint8_t mButtons = 0; // bit per MouseButton
    int mMouseX = 0;
    int mMouseY = 0;
    // The last button press that may start a double click.
    bool mClickArmed = false;
    MouseButton mClickButton = MouseButton::Left;
    uint32_t mClickTime = 0;
    int mClickX = 0;
    int mClickY = 0;
    WindowHandle mClickWindow = kNoWindow;
    uint32_t mLastInputTime = 0;
};

} // namespace Jorl::Platform
