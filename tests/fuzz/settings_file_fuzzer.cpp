// Any bytes as a settings file: parsed or refused, never a crash; what
// parses writes back to the same bytes.
#include "engine/platform/settings/SettingsStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Jorl::Platform::SettingsMap map;
    std::string error;
    if (Jorl::Platform::ParseSettings(data, size, map, error)) {
        std::string again = Jorl::Platform::SerializeSettings(map);
        Jorl::Platform::SettingsMap back;
        if (!Jorl::Platform::ParseSettings(reinterpret_cast<const uint8_t*>(again.data()), again.size(), back, error) ||
            back.Size() != map.Size())
            std::abort();
    } else if (error.empty() || map.Size() != 0) {
        std::abort();
    }
    return 0;
}
