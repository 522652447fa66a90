/*
 * Reads the kernel's status text for this process, taking the current and peak resident sizes from
 * their kB lines.
 */
#include "engine/platform/system/ProcessMemory.h"

#include <cstdio>

namespace Jorl::Platform {

ResidentMemory GetResidentMemory()
{
    ResidentMemory memory;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return memory;
    char line[256];
    while (std::fgets(line, sizeof(line), status)) {
        long long kilobytes = 0;
        // Each line matches at most one pattern; kilobytes become bytes, and a field never found,
        // or an unopened file, leaves -1.
        if (std::sscanf(line, "VmRSS: %lld kB", &kilobytes) == 1)
            memory.mBytes = int64_t(kilobytes) * 1024;
        else if (std::sscanf(line, "VmHWM: %lld kB", &kilobytes) == 1)
            memory.mPeakBytes = int64_t(kilobytes) * 1024;
    }
    std::fclose(status);
    return memory;
}

} // namespace Jorl::Platform
