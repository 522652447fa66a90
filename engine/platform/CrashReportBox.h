#pragma once
// The plain window a crash report is shown in: a system message box with
// the given buttons, usable from any thread and without the engine's
// display. When no display is available it returns at once.
#include <string>
#include <vector>

namespace Jorl::Platform {

// Shows the box and waits for the user: the index of the button pressed,
// or -1 when the box was closed or could not be shown. Texts are UTF-8.
int ShowCrashReportBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                       int defaultButton);

// The version of the media library the display and the sound run on,
// "major.minor.patch".
std::string GetMediaLibraryVersion();

} // namespace Jorl::Platform
