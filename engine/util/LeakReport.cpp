/*
 * Keeps allocation records keyed by address under a lock and writes them out as a leak report,
 * either on request or from the table's destructor when mReportLeaksAtExit is set. Each report
 * line goes both into a text that is saved at the end and to the debug output.
 */
#include "engine/util/LeakReport.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"

#include <ctime>

namespace Jorl {

AllocationTable::AllocationTable() : mTrackAllocations(true) {}

AllocationTable::~AllocationTable()
{
    if (mReportLeaksAtExit)
        WriteLeakReport();
    // Later calls to WriteLeakReport on this table return at once.
    mTrackAllocations = false;
}

void AllocationTable::Add(uintptr_t address, const AllocationRecord& record)
{
    SectionLock lock(mLock);
    AllocationRecord r = record;
    if (r.mFile.size() > 263)
        r.mFile.resize(263);
    mRecords[address] = r;
}

void AllocationTable::WriteLeakReport(const std::string& folder)
{
    if (!mTrackAllocations)
        return;
    SectionLock lock(mLock);

    std::string report;
    auto line = [&](const std::string& text) {
        report += text;
        OutputDebugString(text);
    };
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    asctime_r(&local, stamp); // ends in its own line feed
    // This line feed goes only to the debug output, not into the saved report.
    OutputDebugString("\n");
    line(FormatString("Memory Leak Report for %s\n", stamp));
    int32_t total = 0;
    for (const auto& [address, r] : mRecords) {
        line(FormatString("%s(%d) : Leak %d byte%s\n", r.mFile.c_str(), r.mLine, r.mSize, r.mSize < 2 ? "" : "s"));
        total += r.mSize;
    }
    line(std::string(59, '-') + "\n");
    // Kilobytes are whole: 3000 unfreed bytes print as 2KB.
    line(FormatString("Total Unfreed: %d bytes (%dKB)\n\n", total, total / 1024));

    std::string path = folder.empty() ? "mem_leaks.txt" : folder + "/mem_leaks.txt";
    Platform::WriteFileAtomically(path, report);
}

AllocationTable& GetAllocationTable()
{
    static AllocationTable table;
    return table;
}

void WriteLeakReport() { GetAllocationTable().WriteLeakReport(); }

} // namespace Jorl
