#pragma once
// Runs a tool's program with its output silenced.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace ToolTest {

// The program's exit status; -1 when it did not exit.
inline int RunTool(const char* program, const std::string& args)
{
    const std::string command = std::string(program) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace ToolTest
