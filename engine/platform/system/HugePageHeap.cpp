#include "engine/platform/system/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace Jorl::Platform {

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";

// Set for the restarted program: "-" when GLIBC_TUNABLES was not set
// before, "+" and its old value otherwise.
constexpr const char* kRestartMark = "JORL_HEAP_RESTARTED";

bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace

std::optional<std::string> HugePageTunables(const std::string& kernelMode, const char* tunables,
                                            const char* libraryVersion)
{
    // Under "always" the heap has them already; under "never" nobody does.
    if (kernelMode.find("[madvise]") == std::string::npos)
        return std::nullopt;
    int major = 0, minor = 0;
    if (!libraryVersion || std::sscanf(libraryVersion, "%d.%d", &major, &minor) != 2 ||
        major * 1000 + minor < 2 * 1000 + 35)
        return std::nullopt;
    std::string value = tunables ? tunables : "";
    if (value.find(kTunable) != std::string::npos)
        return std::nullopt;
    if (!value.empty())
        value += ':';
    return value + kTunable + "=1";
}

void StartWithHugePageHeap(char** argv)
{
    if (const char* mark = std::getenv(kRestartMark)) {
        if (mark[0] == '+')
            setenv("GLIBC_TUNABLES", mark + 1, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        unsetenv(kRestartMark);
        return;
    }
#if defined(__GLIBC__)
    // The sanitizers' allocators do not use the C library's heap.
    if (SanitizedBuild() || !argv || !argv[0])
        return;
    std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string mode{std::istreambuf_iterator<char>(modeFile), std::istreambuf_iterator<char>()};
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = HugePageTunables(mode, old, gnu_get_libc_version());
    if (!tunables)
        return;
    const std::string mark = old ? std::string("+") + old : std::string("-");
    setenv(kRestartMark, mark.c_str(), 1);
    setenv("GLIBC_TUNABLES", tunables->c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not started again: go on as we are, with the environment as it was.
    unsetenv(kRestartMark);
    if (mark[0] == '+')
        setenv("GLIBC_TUNABLES", mark.c_str() + 1, 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

} // namespace Jorl::Platform
