#include "engine/crash/OutOfMemory.h"

#include "engine/platform/crash/CrashReportBox.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Jorl {
namespace {

std::terminate_handler gPreviousHandler = nullptr;
std::atomic<int> gExitStatus{1};
std::atomic<bool> gReporting{false};

bool EndedByBadAlloc()
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    try {
        std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

void WriteToStandardError(const char* text)
{
    // No stream: what it would buffer may not be there to allocate.
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

[[noreturn]] void Terminate()
{
    if (!EndedByBadAlloc()) {
        if (gPreviousHandler)
            gPreviousHandler();
        std::abort();
    }
    // One report: another thread out of memory as well waits for the end.
    if (gReporting.exchange(true)) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    WriteToStandardError(kOutOfMemoryCaption);
    WriteToStandardError(": ");
    WriteToStandardError(kOutOfMemoryText);
    WriteToStandardError("\n");
    try {
        Platform::ShowCrashReportBox(kOutOfMemoryCaption, kOutOfMemoryText, {"OK"}, 0);
    } catch (...) {
        // Not even the box's few bytes: standard error has it.
    }
    // Not exit: the other threads go on, and static destructors must not
    // run under them. The player files are written whole or not at all.
    std::_Exit(gExitStatus.load());
}

} // namespace

void InstallOutOfMemoryExit(int exitStatus)
{
    gExitStatus = exitStatus;
    std::terminate_handler previous = std::set_terminate(&Terminate);
    if (previous != &Terminate)
        gPreviousHandler = previous;
}

} // namespace Jorl
