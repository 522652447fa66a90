/*
 * Shows an SDL message box with one button per label and returns the index of the one pressed. It
 * checks the environment first, and shows nothing when no display is advertised. It also reports
 * the version of the SDL library that runs.
 */
#include "engine/platform/CrashReportBox.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace Jorl::Platform {
namespace {

// A box needs a display; the dummy and offscreen drivers say there is none,
// and without one the box would only fail (or, on some systems, wait).
bool DisplayAvailable()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Requires a non-empty DISPLAY or WAYLAND_DISPLAY, so it returns false wherever neither is
    // set.
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int ShowCrashReportBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                       int defaultButton)
{
    if (buttons.empty() || !DisplayAvailable())
        return -1;
    // The button texts point into `buttons`, which outlives the box because the box call waits for
    // the user.
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // An out-of-range defaultButton leaves every button without a default.
        data[i].flags = int(i) == defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        data[i].buttonid = int(i);
        data[i].text = buttons[i].c_str();
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return -1;
    // Any id outside the button range is reported as -1.
    return pressed >= 0 && pressed < int(buttons.size()) ? pressed : -1;
}

std::string GetMediaLibraryVersion()
{
    SDL_version v;
    // SDL_GetVersion gives the version of the library that is linked at run time, not the headers'
    // version.
    SDL_GetVersion(&v);
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

} // namespace Jorl::Platform
