/*
 * Copies environment values, unset ones as empty text, and pauses the process with SIGSTOP until
 * continued.
 */
#include "engine/platform/system/Environment.h"

#include <csignal>
#include <cstdlib>

namespace Jorl::Platform {

std::string GetEnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void StopUntilContinued() { std::raise(SIGSTOP); }

} // namespace Jorl::Platform
