#pragma once
// The process environment, for the few switches tests give the program.
#include <string>

namespace Jorl::Platform {

// The variable's value; empty when it is not set.
std::string GetEnvironmentText(const char* name);

// Stops the whole process, every thread of it, until another process
// continues it: a test then works on the program's files between two of
// its steps.
void StopUntilContinued();

} // namespace Jorl::Platform
