#include "engine/platform/system/HugePageHeap.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Jorl::Platform {

namespace {

// The heap grows at once by this much address space; only what is touched
// becomes memory.
constexpr size_t kHeapReach = size_t(512) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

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

bool HugePagesOnRequest(const std::string& kernelMode) { return kernelMode.find("[madvise]") != std::string::npos; }

void PrepareHugePageHeap()
{
#if defined(__GLIBC__)
    // The sanitizers' allocators do not use the C library's heap.
    if (SanitizedBuild())
        return;
    std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!HugePagesOnRequest({std::istreambuf_iterator<char>(modeFile), std::istreambuf_iterator<char>()}))
        return;
    // One heap for every thread, pictures included, grown once by a wide
    // reach that is never given back: the region advised below stays the
    // heap's.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, int(kHeapReach));
    mallopt(M_TRIM_THRESHOLD, int(2 * kHeapReach));
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    // Kept through a volatile pointer: a block allocated and freed unused
    // may be left out by the compiler.
    void* volatile grow = std::malloc(size_t(1) << 20);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(grow);
    mallopt(M_TOP_PAD, 128 << 10);
    const uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (after > start + kHugePage)
        madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
#endif
}

} // namespace Jorl::Platform
