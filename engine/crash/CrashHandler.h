#pragma once
// The engine's crash catcher. While a CrashHandler exists (the program
// defines one as a global, so it serves from before the entry function),
// a fatal signal produces the crash report: "crash.txt" in the current
// folder, a closed demo recording, and the crash report window.
//
// The report is made in two steps. Inside the signal handler only
// async-signal-safe work is done: the snapshot, and a first "crash.txt"
// with module and segment addresses. Then the follow-up thread adds what
// needs an ordinary thread (function names, the application's lines, the
// map file, the demo, the window) and writes "crash.txt" again; should it
// not finish in time, the first file stays.
#include "engine/platform/crash/CrashSignals.h"

#include <string>

namespace Jorl {

class CrashHandler {
public:
    CrashHandler();
    ~CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // The filter: signal context.
    static int ExceptionFilter(const Platform::CrashRecord& record);

private:
    Platform::CrashFilter mPreviousFilter = nullptr;
};

// The whole report on the follow-up thread: text, "crash.txt", demo, window.
void WriteCrashReport(const Platform::CrashRecord& record);

// "crash.txt" in the current folder: the report and one line end.
void WriteCrashTextFile(const std::string& report);

// A file to attach to the upload, and whether there is one.
extern std::string gCrashUploadFile;
extern bool gCrashUploadPending;

} // namespace Jorl
