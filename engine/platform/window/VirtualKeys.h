/*
 * Names the virtual-key codes that the translator's key state and key messages use, and folds
 * sided Shift, Ctrl and Alt codes into their generic ones. Every code named lies below 256, the
 * size of MessageTranslator's key array. Codes without a name here, such as letters 0x41 to 0x5A
 * and digits 0x30 to 0x39, are still valid keys.
 */
#pragma once
// Virtual-key codes: the key numbers that key messages carry and that demos
// record. Letters and digits are their upper-case ASCII codes ('A', '0').
#include <cstdint>

namespace Jorl::Platform {

// Codes 0x01 to 0x04 name mouse buttons; code 0 names no key, and MessageTranslator::Key drops it.
inline constexpr uint32_t VK_LBUTTON = 0x01;
inline constexpr uint32_t VK_RBUTTON = 0x02;
inline constexpr uint32_t VK_CANCEL = 0x03;
inline constexpr uint32_t VK_MBUTTON = 0x04;
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_CLEAR = 0x0C;
inline constexpr uint32_t VK_RETURN = 0x0D;
// Key messages carry these three generic codes, while the held state is recorded under the sided
// pairs from 0xA0.
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12; // Alt
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
// Space is 0x20, its ASCII code, like letters and digits.
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21; // Page Up
inline constexpr uint32_t VK_NEXT = 0x22;  // Page Down
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_SELECT = 0x29;
inline constexpr uint32_t VK_PRINT = 0x2A;
inline constexpr uint32_t VK_EXECUTE = 0x2B;
inline constexpr uint32_t VK_SNAPSHOT = 0x2C;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_HELP = 0x2F;
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
inline constexpr uint32_t VK_APPS = 0x5D;
inline constexpr uint32_t VK_SLEEP = 0x5F;
// The keypad digits occupy 0x60 to 0x69, below VK_MULTIPLY.
inline constexpr uint32_t VK_NUMPAD0 = 0x60; // VK_NUMPAD0 + n for digit n
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SEPARATOR = 0x6C;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
// F1 to F24 are 0x70 to 0x87. F13 to F23 have no name here; F13 is VK_F1 + 12 = 0x7C.
inline constexpr uint32_t VK_F1 = 0x70; // VK_F1 + n - 1 for Fn, up to F24
inline constexpr uint32_t VK_F2 = 0x71;
inline constexpr uint32_t VK_F3 = 0x72;
inline constexpr uint32_t VK_F4 = 0x73;
inline constexpr uint32_t VK_F5 = 0x74;
inline constexpr uint32_t VK_F6 = 0x75;
inline constexpr uint32_t VK_F7 = 0x76;
inline constexpr uint32_t VK_F8 = 0x77;
inline constexpr uint32_t VK_F9 = 0x78;
// Without Ctrl, F10 makes a system key message even when Alt is up.
inline constexpr uint32_t VK_F10 = 0x79;
inline constexpr uint32_t VK_F11 = 0x7A;
inline constexpr uint32_t VK_F12 = 0x7B;
inline constexpr uint32_t VK_F24 = 0x87;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;
// Each sided pair is left then right, one apart, and SideNeutralKey folds both into one generic
// code.
inline constexpr uint32_t VK_LSHIFT = 0xA0;
inline constexpr uint32_t VK_RSHIFT = 0xA1;
inline constexpr uint32_t VK_LCONTROL = 0xA2;
inline constexpr uint32_t VK_RCONTROL = 0xA3;
inline constexpr uint32_t VK_LMENU = 0xA4;
inline constexpr uint32_t VK_RMENU = 0xA5;
inline constexpr uint32_t VK_BROWSER_BACK = 0xA6;
inline constexpr uint32_t VK_BROWSER_FORWARD = 0xA7;
inline constexpr uint32_t VK_BROWSER_REFRESH = 0xA8;
inline constexpr uint32_t VK_BROWSER_STOP = 0xA9;
inline constexpr uint32_t VK_BROWSER_SEARCH = 0xAA;
inline constexpr uint32_t VK_BROWSER_FAVORITES = 0xAB;
inline constexpr uint32_t VK_BROWSER_HOME = 0xAC;
inline constexpr uint32_t VK_VOLUME_MUTE = 0xAD;
inline constexpr uint32_t VK_VOLUME_DOWN = 0xAE;
inline constexpr uint32_t VK_VOLUME_UP = 0xAF;
inline constexpr uint32_t VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr uint32_t VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr uint32_t VK_MEDIA_STOP = 0xB2;
inline constexpr uint32_t VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr uint32_t VK_LAUNCH_MAIL = 0xB4;
// Punctuation codes name keys by position; the notes give each key's plain and shifted character.
inline constexpr uint32_t VK_OEM_1 = 0xBA;      // ;:
inline constexpr uint32_t VK_OEM_PLUS = 0xBB;   // =+
inline constexpr uint32_t VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr uint32_t VK_OEM_MINUS = 0xBD;  // -_
inline constexpr uint32_t VK_OEM_PERIOD = 0xBE; // .>
inline constexpr uint32_t VK_OEM_2 = 0xBF;      // /?
inline constexpr uint32_t VK_OEM_3 = 0xC0;      // `~
inline constexpr uint32_t VK_OEM_4 = 0xDB;      // [{
inline constexpr uint32_t VK_OEM_5 = 0xDC;      // \|
inline constexpr uint32_t VK_OEM_6 = 0xDD;      // ]}
inline constexpr uint32_t VK_OEM_7 = 0xDE;      // '"
inline constexpr uint32_t VK_OEM_102 = 0xE2;    // the extra key beside left Shift

// Key messages carry the side-neutral code for Shift, Ctrl and Alt.
inline constexpr uint32_t SideNeutralKey(uint32_t vk)
{
    // VK_RMENU 0xA5 gives VK_MENU 0x12, and VK_LSHIFT 0xA0 gives VK_SHIFT 0x10. Every other code,
    // generic ones included, comes back unchanged, so applying it twice changes nothing.
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

} // namespace Jorl::Platform
