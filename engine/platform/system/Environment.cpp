#include "engine/platform/system/Environment.h"

#include <cstdlib>

namespace Jorl::Platform {

std::string GetEnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace Jorl::Platform
