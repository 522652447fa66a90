#pragma once
// Backing the heap with huge pages. Loading fills tens of megabytes of fresh
// memory with pictures, and where the kernel gives huge pages only on
// request every 4 KB page of it costs a fault: a third of the start's
// processor time. The heap is set up once, first thing in main, so that all
// threads allocate from one region the kernel is asked to back with huge
// pages: the heap grows at once by a wide reach of address space (only
// what is touched becomes memory), as much as the process's limits leave
// room for. What the program frees goes back to the system from time to
// time, and the reach is then taken again.
#include <cstdint>
#include <string>

namespace Jorl::Platform {

// Whether the kernel's huge-page mode (the text of its "enabled" switch,
// e.g. "always [madvise] never") hands them out on request only, the one
// case where asking pays: under "always" the heap has them already.
bool HugePagesOnRequest(const std::string& kernelMode);

// The room the process's limits leave it, in bytes; UINT64_MAX where a
// limit is not set.
struct MemoryRoom {
    uint64_t addressSpace = UINT64_MAX; // under its limit of address space
    uint64_t data = UINT64_MAX;         // of data: the heap and private writable mappings
    uint64_t commit = UINT64_MAX;       // what the system can still commit, where it commits strictly
};
// The room as the system states it now.
MemoryRoom CurrentMemoryRoom();

// The reach to grow the heap by in that room: 512 MB at most, and at most
// a quarter of the room the tightest limit leaves (the rest is for thread
// stacks, libraries and everything else), in whole huge pages. 0 where that
// is too little to pay: the heap is then left as the C library sets it up.
uint64_t HeapReach(const MemoryRoom& room);

// Called first in main, before the program starts threads.
void PrepareHugePageHeap();

// Once the program has freed some megabytes since the last look, gives
// every free page back to the system, then takes the reach again where the
// heap was prepared; otherwise it costs a look at the heap's totals. Called
// from time to time by the main loop, never while loading, whose fresh
// memory the reach is for. Does nothing where the heap is not the C
// library's.
void ReturnFreedHeapMemory();

} // namespace Jorl::Platform
