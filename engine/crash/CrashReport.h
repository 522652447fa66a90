#pragma once
// The crash report's text, built from the snapshot the signal handler took.
// Everything here works inside a signal handler (no allocation), except
// what the symbol lookup given to it does.
#include "engine/crash/CrashText.h"
#include "engine/platform/crash/CrashSignals.h"

#include <cstdint>

namespace Jorl {

// The exception code a fault kind stands for in the report; for a signal
// without a fault of its own (abort), the signal number.
uint32_t GetExceptionCode(const Platform::CrashRecord& record);
// The name of an exception code, or null when the table does not know it.
const char* GetExceptionName(uint32_t code);

// The file name of a path: the part after the last '/' or '\'.
const char* GetPathFileName(const char* path);

// Names code addresses for the report's stack.
class CrashSymbols {
public:
    virtual ~CrashSymbols() = default;
    // The name of the function holding `pc` and the distance into it.
    virtual bool Lookup(uintptr_t pc, bool returnAddress, CrashText& name, uint64_t& displacement) const = 0;
};

struct CrashReportOptions {
    // With symbols, a stack the unwinder took is written with function
    // names; otherwise every frame shows its module and segment offset.
    const CrashSymbols* mSymbols = nullptr;
    // An application is registered: the media library's version line.
    bool mWithApplication = false;
    const char* mMediaVersion = "";
};

// The report (exception line, module, logical address, stack, registers,
// system lines; every line ending in "\r\n") and its title
// ("Exception at ssss:oooooooo").
void FormatCrashReport(const Platform::CrashRecord& record, const CrashReportOptions& options, CrashText& report,
                       CrashText& title);

// The system lines alone.
void FormatSystemVersions(const Platform::CrashRecord& record, const CrashReportOptions& options, CrashText& out);

} // namespace Jorl
