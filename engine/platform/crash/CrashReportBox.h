#pragma once
// The plain window a crash report is shown in: a system message box with
// any buttons, usable from any thread and without the engine's display.
// The window system's backend provides it (the program installs it first
// thing); until then, and without a display, there is no box.
#include <string>
#include <vector>

namespace Jorl::Platform {

// Shows a box and waits for the user: the index of the button pressed, or
// -1 when it was closed or could not be shown. Texts are UTF-8.
using CrashReportBoxFunction = int (*)(const std::string& caption, const std::string& text,
                                       const std::vector<std::string>& buttons, int defaultButton);

// Installs the box, and the version of the media library the display and
// the sound run on ("major.minor.patch").
void SetCrashReportBox(CrashReportBoxFunction box, const std::string& mediaLibraryVersion);

int ShowCrashReportBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                       int defaultButton);

// The version given with the box, empty before; safe in a signal handler.
const char* GetMediaLibraryVersion();

} // namespace Jorl::Platform
