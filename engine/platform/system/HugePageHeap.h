#pragma once
// Backing the C library's heap with huge pages. Loading fills tens of
// megabytes of fresh memory with pictures, and on kernels that give huge
// pages only on request every 4 KB page of it costs a fault: a third of the
// start's processor time. The C library asks for huge pages itself when a
// tunable in its environment says so, and it reads that only as a program
// starts, so the program starts itself once more with the tunable set.
#include <optional>
#include <string>

namespace Jorl::Platform {

// The GLIBC_TUNABLES value to start again with, or nothing when a restart
// would gain nothing: the kernel's huge-page mode (the text of its
// "enabled" switch, e.g. "always [madvise] never") does not hand them out
// on request, the C library is older than the tunable (version "2.35"), or
// the tunables already say what the heap does.
std::optional<std::string> HugePageTunables(const std::string& kernelMode, const char* tunables,
                                            const char* libraryVersion);

// Called first in main: starts the program again with the tunable when it
// pays, and returns otherwise. After that restart it puts the environment
// back as it was, so that programs started from the game do not inherit it.
void StartWithHugePageHeap(char** argv);

} // namespace Jorl::Platform
