#pragma once
// What a save killed mid-write leaves behind, made by the writer itself: a
// child process opens the atomic writer on the path, writes part of the
// text to disk and is killed before it commits.
#include "engine/platform/files/AtomicFile.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace JorlTest {

// True when the writer was killed mid-write as asked.
inline bool KillWriterMidWrite(const std::string& path, const std::string& part)
{
    const pid_t child = fork();
    if (child == 0) {
        Jorl::Platform::AtomicFile file;
        if (file.Open(path) && file.Write(part) && std::fflush(file.Stream()) == 0)
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace JorlTest
