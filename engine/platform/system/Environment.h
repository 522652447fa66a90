#pragma once
// The process environment, for the few switches tests give the program.
#include <string>

namespace Jorl::Platform {

// The variable's value; empty when it is not set.
std::string GetEnvironmentText(const char* name);

} // namespace Jorl::Platform
