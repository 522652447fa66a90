#pragma once
// Opening a web address in the user's browser.
#include <functional>
#include <string>

namespace Jorl::Platform {

// True for an address with the scheme http or https (any letter case)
// followed by "://" and at least one more character, without control
// characters or blanks.
bool IsWebUrl(const std::string& url);

// Starts the desktop's opener ("xdg-open") on a web address, without a
// shell. False for anything but a web address, or when it cannot start.
bool OpenUrlInBrowser(const std::string& url);

// Tests replace the opener; an empty function restores it.
void SetBrowserOpenerForTesting(std::function<bool(const std::string&)> opener);

} // namespace Jorl::Platform
