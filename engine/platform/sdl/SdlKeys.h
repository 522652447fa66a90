#pragma once
// SDL's key identities to virtual-key codes.
#include <cstdint>

namespace Jorl::Platform {

// scancode: SDL_Scancode; keycode: SDL_Keycode; numLock: Num Lock is on.
// Letters follow the keyboard layout (the key that types 'q' is 'Q'); the
// other keys their place on a US keyboard. 0 for keys without a code.
uint32_t SdlKeyToVirtualKey(int scancode, int32_t keycode, bool numLock);

} // namespace Jorl::Platform
