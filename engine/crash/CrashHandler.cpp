/*
 * Installs the engine's two-step crash handling. The constructor starts the follow-up thread and
 * installs ExceptionFilter, keeping the previous filter so the destructor can put it back. In
 * signal context ExceptionFilter formats a report into static buffers without symbol lookup,
 * writes crash.txt, and hands the record to the follow-up thread through RunCrashFollowUp. There
 * FollowUp lets the application prepare and calls WriteCrashReport, which formats again with
 * function names, adds the application's text and map-file line numbers, rewrites crash.txt,
 * closes any demo recording and shows the crash window.
 */
#include "engine/crash/CrashHandler.h"

#include "engine/crash/CrashApp.h"
#include "engine/crash/CrashReport.h"
#include "engine/crash/CrashWindows.h"
#include "engine/crash/DemoChannel.h"
#include "engine/crash/MapFile.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/crash/Backtrace.h"
#include "engine/platform/crash/CrashFollowUp.h"
#include "engine/platform/crash/CrashReportBox.h"
#include "engine/platform/crash/SignalSafeFile.h"

#include <memory>

namespace Jorl {

// Set by WriteCrashReport and read by the upload; a file name from the application replaces the
// demo's.
std::string gCrashUploadFile;
bool gCrashUploadPending = false;

namespace {

constexpr const char* kCrashTextFile = "crash.txt";
constexpr size_t kReportCapacity = 256 * 1024;

// The first report's storage, set up before any crash: the handler must not
// run a static's first-use initialisation.
FixedCrashText<kReportCapacity> gSignalReport;
FixedCrashText<64> gSignalTitle;

// Adapts Platform::LookupSymbol to CrashSymbols; an empty name counts as a failed lookup, so the
// frame falls back to segment:offset and module.
class PlatformSymbols : public CrashSymbols {
public:
    bool Lookup(uintptr_t pc, bool returnAddress, CrashText& name, uint64_t& displacement) const override
    {
        Platform::SymbolInfo info;
        if (!Platform::LookupSymbol(pc, returnAddress, info) || info.mName.empty())
            return false;
        name.Append(info.mName.c_str(), info.mName.size());
        displacement = info.mDisplacement;
        return true;
    }
};

void FollowUp(const Platform::CrashRecord& record)
{
    if (CrashApp* app = GetCrashApp())
        app->PrepareForCrashReport();
    WriteCrashReport(record);
}

} // namespace

CrashHandler::CrashHandler()
{
    Platform::StartCrashFollowUpThread();
    // The thread is started before the filter can hand a crash to it; the destructor undoes the
    // two steps in reverse order.
    mPreviousFilter = Platform::SetCrashFilter(&CrashHandler::ExceptionFilter);
}

CrashHandler::~CrashHandler()
{
    Platform::SetCrashFilter(mPreviousFilter);
    Platform::StopCrashFollowUpThread();
}

int CrashHandler::ExceptionFilter(const Platform::CrashRecord& record)
{
    // Signal context: storage made beforehand, no allocation, write(2) only.
    gSignalReport.Clear();
    gSignalTitle.Clear();
    // mSymbols stays null here, so every frame gets the plain segment:offset form.
    CrashReportOptions options;
    options.mWithApplication = GetCrashApp() != nullptr;
    options.mMediaVersion = Platform::GetMediaLibraryVersion();
    FormatCrashReport(record, options, gSignalReport, gSignalTitle);
    {
        Platform::SignalSafeFile file;
        if (file.Create(kCrashTextFile)) {
            file.Write(gSignalReport.Data(), gSignalReport.Length());
            // The same single line end that WriteCrashTextFile adds later.
            file.Write("\r\n", 2);
            file.Commit();
        }
    }
    Platform::RunCrashFollowUp(record, &FollowUp);
    return 0;
}

void WriteCrashReport(const Platform::CrashRecord& record)
{
    CrashApp* app = GetCrashApp();
    PlatformSymbols symbols;
    // Off the signal path, so the buffer may be allocated; it has the same capacity as the
    // signal-time report.
    auto storage = std::make_unique<char[]>(kReportCapacity);
    char titleStorage[64];
    CrashText text(storage.get(), kReportCapacity);
    CrashText title(titleStorage, sizeof titleStorage);
    CrashReportOptions options;
    options.mSymbols = &symbols;
    options.mWithApplication = app != nullptr;
    options.mMediaVersion = Platform::GetMediaLibraryVersion();
    FormatCrashReport(record, options, text, title);

    std::string report(text.Data(), text.Length());
    if (app) {
        std::string info = app->GetCrashInfoText();
        if (!info.empty())
            report += "\r\n" + info;
        // The report is not put on the clipboard: that would silently
        // replace what the user keeps there. It is in crash.txt.
    }
    AddMapFileLineNumbers(report);
    WriteCrashTextFile(report);

    if (app) {
        DemoChannel* demo = GetDemoChannel();
        bool recording = demo && demo->IsRecordingDemo();
        // The closing record is a header, a zero bit and kDemoCommandFiller in five bits, then the
        // file is written and named for upload.
        if (recording) {
            // One last record marks where the run broke off.
            demo->WriteDemoRecordHeader();
            Buffer& buffer = demo->GetDemoBuffer();
            buffer.WriteBits(0, 1);
            buffer.WriteBits(kDemoCommandFiller, 5);
            demo->WriteDemoFile();
            gCrashUploadFile = demo->GetDemoFileName();
        }
        // Pending is cleared when no demo is recording, even though gCrashUploadFile may keep an
        // older name; a non-empty name from the application then sets both.
        gCrashUploadPending = recording;
        std::string name = app->GetCrashUploadFile();
        if (!name.empty()) {
            gCrashUploadFile = name;
            gCrashUploadPending = true;
        }
        // Stopped only after the file has been written, whether or not it was recording.
        if (demo)
            demo->StopDemo();
    }

    // Told before the window, which waits for the user.
    Platform::CrashFollowUpWaitsForUser();
    ShowCrashWindow(std::string(title.Data(), title.Length()), report);
}

void WriteCrashTextFile(const std::string& report) { Platform::WriteFileAtomically(kCrashTextFile, report + "\r\n"); }

} // namespace Jorl
