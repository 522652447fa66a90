#pragma once
// What SDL itself holds of the cursor, for the SDL backend's own tests.
// Not for the program.
#include <string>

namespace Jorl::Platform::SdlTestCursor {

// Whether SDL shows its cursor.
bool Shown();
// SDL's last error message, cleared: what SDL was told since the last call
// failed with.
std::string TakeError();

} // namespace Jorl::Platform::SdlTestCursor
