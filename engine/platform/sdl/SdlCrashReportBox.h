#pragma once
// The crash report box over SDL's message box: the program installs it
// first thing in its entry function.

namespace Jorl::Platform {

void InstallSdlCrashReportBox();

} // namespace Jorl::Platform
