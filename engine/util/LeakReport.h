#pragma once
// The allocation table and its leak report. Nothing records allocations in
// this program, so the report only ever shows an empty table.
#include <cstdint>
#include <map>
#include <string>

#include "engine/util/CriticalSection.h"

namespace Jorl {

struct AllocationRecord {
    int32_t mSize = 0;
    std::string mFile; // at most 263 characters
    int32_t mLine = 0;
};

class AllocationTable {
public:
    AllocationTable();
    ~AllocationTable();

    void Add(uintptr_t address, const AllocationRecord& record);
    // Writes "mem_leaks.txt" into `folder` (the current folder when empty)
    // and the same lines to the debug output.
    void WriteLeakReport(const std::string& folder = std::string());

    bool mTrackAllocations = false;
    bool mReportLeaksAtExit = false;

private:
    std::map<uintptr_t, AllocationRecord> mRecords;
    CriticalSection mLock;
};

AllocationTable& GetAllocationTable();
void WriteLeakReport();

} // namespace Jorl
