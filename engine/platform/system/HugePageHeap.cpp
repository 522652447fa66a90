#include "engine/platform/system/HugePageHeap.h"

#include "engine/platform/system/Sanitizers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Jorl::Platform {

namespace {

constexpr uint64_t kMaxHeapReach = uint64_t(512) << 20;
constexpr uint64_t kMinHeapReach = uint64_t(32) << 20;
constexpr uint64_t kHugePage = uint64_t(2) << 20;
// What the program may free, at the heap's top or in its middle, before
// the heap gives it back.
constexpr size_t kReturnStep = size_t(16) << 20;

std::string ReadText(const char* path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of a "Name:   123 kB" line, in bytes; 0 when missing.
uint64_t KilobyteField(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
    return 0;
}

// What a limit leaves over what is used.
uint64_t RoomUnder(int resource, uint64_t used)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return uint64_t(limit.rlim_cur) > used ? uint64_t(limit.rlim_cur) - used : 0;
}

#if defined(__GLIBC__)
std::mutex gHeapMutex;
// The heap's first huge page: the advice covers it up to the heap's end.
uintptr_t gHeapStart = 0;
// The heap's free bytes at their fewest since it last gave back: at its top
// (the reach, untouched, and what was freed next to it) and in its middle.
size_t gFreeTopMark = SIZE_MAX;
size_t gFreeMiddleMark = SIZE_MAX;

struct FreeBytes {
    size_t top;
    size_t middle;
};
FreeBytes HeapFreeBytes()
{
#if __GLIBC_PREREQ(2, 33)
    const struct mallinfo2 info = mallinfo2();
#else
    const struct mallinfo info = mallinfo();
#endif
    return {size_t(info.keepcost), size_t(info.fordblks) - size_t(info.keepcost)};
}

// Grows the heap by the reach the limits leave room for, then asks for huge
// pages over all of it. The heap grows only when it has no free block of
// the probe's size: otherwise it has room already.
void GrowByReach()
{
    const uint64_t reach = HeapReach(CurrentMemoryRoom());
    if (reach == 0)
        return;
    mallopt(M_TOP_PAD, int(reach));
    // Kept through a volatile pointer: a block allocated and freed unused
    // may be left out by the compiler.
    void* volatile grow = std::malloc(size_t(1) << 20);
    std::free(grow);
    mallopt(M_TOP_PAD, 128 << 10);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (end > gHeapStart + kHugePage)
        madvise(reinterpret_cast<void*>(gHeapStart), end - gHeapStart, MADV_HUGEPAGE);
}
#endif

} // namespace

bool HugePagesOnRequest(const std::string& kernelMode) { return kernelMode.find("[madvise]") != std::string::npos; }

MemoryRoom CurrentMemoryRoom()
{
    MemoryRoom room;
    const std::string status = ReadText("/proc/self/status");
    room.addressSpace = RoomUnder(RLIMIT_AS, KilobyteField(status, "VmSize"));
    room.data = RoomUnder(RLIMIT_DATA, KilobyteField(status, "VmData"));
    // Under strict accounting every byte the heap grows by is committed,
    // touched or not.
    if (ReadText("/proc/sys/vm/overcommit_memory").rfind('2', 0) == 0) {
        const std::string memory = ReadText("/proc/meminfo");
        const uint64_t limit = KilobyteField(memory, "CommitLimit");
        const uint64_t committed = KilobyteField(memory, "Committed_AS");
        room.commit = limit > committed ? limit - committed : 0;
    }
    return room;
}

uint64_t HeapReach(const MemoryRoom& room)
{
    const uint64_t tightest = std::min({room.addressSpace, room.data, room.commit});
    const uint64_t reach = std::min(kMaxHeapReach, tightest / 4) & ~(kHugePage - 1);
    return reach < kMinHeapReach ? 0 : reach;
}

void PrepareHugePageHeap()
{
#if defined(__GLIBC__)
    // The sanitizers' allocators do not use the C library's heap.
    if (kSanitizedBuild || !HugePagesOnRequest(ReadText("/sys/kernel/mm/transparent_hugepage/enabled")) ||
        HeapReach(CurrentMemoryRoom()) == 0)
        return;
    // One heap for every thread, pictures included, in one region advised
    // for huge pages. It keeps what is freed (a heap that gave back its top
    // would grow again outside the advice) until ReturnFreedHeapMemory.
    std::lock_guard lock(gHeapMutex);
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, int(2 * kMaxHeapReach));
    gHeapStart = (reinterpret_cast<uintptr_t>(sbrk(0)) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    GrowByReach();
#endif
}

void ReturnFreedHeapMemory()
{
#if defined(__GLIBC__)
    if (kSanitizedBuild)
        return;
    std::lock_guard lock(gHeapMutex);
    // Memory used again lowers the marks; only what is freed after raises
    // the free bytes above them.
    const FreeBytes free = HeapFreeBytes();
    gFreeTopMark = std::min(gFreeTopMark, free.top);
    gFreeMiddleMark = std::min(gFreeMiddleMark, free.middle);
    if (free.top - gFreeTopMark < kReturnStep && free.middle - gFreeMiddleMark < kReturnStep)
        return;
    // Every free page goes back, the heap's top with them; the reach is
    // then taken again for what loads next.
    malloc_trim(0);
    if (gHeapStart != 0)
        GrowByReach();
    const FreeBytes after = HeapFreeBytes();
    gFreeTopMark = after.top;
    gFreeMiddleMark = after.middle;
#endif
}

} // namespace Jorl::Platform
