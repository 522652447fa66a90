#include "engine/platform/sdl/SdlCrashReportBox.h"

#include "engine/platform/crash/CrashReportBox.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace Jorl::Platform {
namespace {

// A box needs a display. Once SDL's video runs its driver says; before, the
// same driver setting and the display variables do. Without one the box
// would only fail, or on some systems wait.
bool DisplayAvailable()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return driver != nullptr;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int ShowBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
            int defaultButton)
{
    if (!DisplayAvailable())
        return -1;
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        data[i].flags = int(i) == defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        data[i].buttonid = int(i);
        data[i].text = buttons[i].c_str();
    }
    // No parent: SDL's windows belong to the main thread, and this runs on
    // whichever thread reports the crash.
    SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, caption.c_str(), text.c_str(), int(data.size()), data.data(),
                           nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return -1;
    return pressed >= 0 && pressed < int(buttons.size()) ? pressed : -1;
}

} // namespace

void InstallSdlCrashReportBox()
{
    SDL_version v;
    SDL_GetVersion(&v);
    SetCrashReportBox(&ShowBox, std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch));
}

} // namespace Jorl::Platform
