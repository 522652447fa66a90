#pragma once
// Backing the heap with huge pages. Loading fills tens of megabytes of fresh
// memory with pictures, and where the kernel gives huge pages only on
// request every 4 KB page of it costs a fault: a third of the start's
// processor time. The heap is set up once, first thing in main, so that all
// threads allocate from one region the kernel is asked to back with huge
// pages.
#include <string>

namespace Jorl::Platform {

// Whether the kernel's huge-page mode (the text of its "enabled" switch,
// e.g. "always [madvise] never") hands them out on request only, the one
// case where asking pays: under "always" the heap has them already.
bool HugePagesOnRequest(const std::string& kernelMode);

// Called first in main, before the program starts threads.
void PrepareHugePageHeap();

} // namespace Jorl::Platform
