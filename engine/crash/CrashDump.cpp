/*
 * Writes a plain-text crash dump from inside the signal handler, as a crash filter used in place
 * of CrashHandler's. InstallCrashDumpWriter must run first, on an ordinary thread: it copies the
 * dump path into fixed storage and registers WriteCrashDump. On a crash, WriteCrashDump clears the
 * preallocated text buffer, FormatCrashDump fills it from the CrashRecord snapshot, and
 * SignalSafeFile writes it out. Locations are written as module and segment offsets because no
 * symbol lookup is done here.
 */
#include "engine/crash/CrashDump.h"

#include "engine/crash/CrashReport.h"
#include "engine/platform/crash/SignalSafeFile.h"
#include "engine/util/Folders.h"

#include <cstring>

namespace Jorl {
namespace {

// Filled once by InstallCrashDumpWriter; a zero first character means no dump is written.
char gDumpPath[Platform::SignalSafeFile::kMaxPath];
// Set up before any crash: the handler must not run a static's first-use
// initialisation.
FixedCrashText<128 * 1024> gDumpText;

// Writes "ssss:oooooooo " (section with at least four hex digits, offset with at least eight),
// then the module's full path or only its file name. A module index outside the record's modules
// leaves the module part out, so such a line ends with the space.
void AppendLocation(CrashText& out, const Platform::CrashRecord& r, const Platform::CrashLocation& where, bool fullPath)
{
    out.AppendHex(uint64_t(where.mSection), 4).AppendChar(':').AppendHex(where.mOffset, 8).AppendChar(' ');
    if (where.mModule >= 0 && where.mModule < r.mModuleCount) {
        const char* path = r.mModules[where.mModule].mPath;
        out.Append(fullPath ? path : GetPathFileName(path));
    }
}

} // namespace

void InstallCrashDumpWriter()
{
    std::string path = GetAppDataFolder() + kCrashDumpFileName;
    // The path and its terminating zero must both fit; a path exactly as long as the array goes to
    // the else branch.
    if (path.size() < sizeof gDumpPath)
        std::memcpy(gDumpPath, path.c_str(), path.size() + 1);
    else
        gDumpPath[0] = '\0'; // no room: no dump
    // The filter it replaces is not kept, so nothing restores it.
    Platform::SetCrashFilter(&WriteCrashDump);
}

void FormatCrashDump(const Platform::CrashRecord& r, CrashText& out)
{
    out.Append("Crash dump\n");
    out.Append("Signal: ").AppendDecimal(r.mSignal).Append(" (").Append(r.mSignalName).Append(") code ");
    out.AppendDecimal(r.mCode).Append("\n");
    uint32_t code = GetExceptionCode(r);
    // For CrashKind::Other the code is the signal number, so the table is not consulted: a small
    // signal number could equal a small table code such as 0.
    const char* name = r.mKind == Platform::CrashKind::Other ? nullptr : GetExceptionName(code);
    out.Append("Exception: ").Append(name ? name : "Unknown exception").Append(" (code 0x").AppendHex(code, 1, true);
    out.Append(")\n");
    out.Append("Fault address: ").AppendHex(r.mFaultAddress, 16).Append("\n");
    out.Append("Address: ").AppendHex(r.mPc, 16).AppendChar(' ');
    AppendLocation(out, r, r.mWhere, false);
    out.Append("\n");
    out.Append("Thread: ").AppendHex(r.mThreadId, 1).Append("\n");
    out.Append("System: ").Append(r.mSystemName).AppendChar(' ').Append(r.mSystemRelease).AppendChar(' ');
    out.Append(r.mSystemVersion).AppendChar(' ').Append(r.mMachine).Append("\n");

    out.Append("Registers:\n");
    int index = 0;
    // Registers are stored flat: each line takes the next mRegisterLineLength[line] entries, so
    // index keeps counting across lines. Both loops are also held to the array sizes, so counts in
    // the record can never read past them.
    for (int line = 0; line < r.mRegisterLineCount && line < Platform::CrashRecord::kMaxRegisterLines; ++line) {
        for (int i = 0; i < r.mRegisterLineLength[line] && index < Platform::CrashRecord::kMaxRegisters; ++i, ++index) {
            const Platform::CrashRegister& reg = r.mRegisters[index];
            if (i > 0)
                out.AppendChar(' ');
            out.Append(reg.mName).AppendChar(':').AppendHex(reg.mValue, reg.mDigits);
        }
        out.Append("\n");
    }

    // Says how the frames were gathered, since frame-pointer walks can be less reliable than an
    // unwound stack.
    out.Append(r.mUnwound ? "Stack (unwound):\n" : "Stack (frame pointers):\n");
    for (int i = 0; i < r.mFrameCount && i < Platform::CrashRecord::kMaxFrames; ++i) {
        const Platform::CrashFrame& f = r.mFrames[i];
        out.AppendHex(f.mPc, 16).AppendChar(' ').AppendHex(f.mFrame, 16).AppendChar(' ');
        AppendLocation(out, r, f.mWhere, true);
        out.Append("\n");
    }

    out.Append("Modules:\n");
    for (int i = 0; i < r.mModuleCount && i < Platform::CrashRecord::kMaxModules; ++i) {
        const Platform::CrashModule& m = r.mModules[i];
        out.AppendHex(m.mStart, 16).AppendChar('-').AppendHex(m.mEnd, 16).Append(" bias ").AppendHex(m.mBias, 16);
        out.AppendChar(' ').Append(m.mPath).Append("\n");
    }
}

int WriteCrashDump(const Platform::CrashRecord& record)
{
    // Signal context: storage made beforehand, write(2) only.
    if (gDumpPath[0] == '\0')
        return 1;
    // The static buffer may still hold text from an earlier call.
    gDumpText.Clear();
    FormatCrashDump(record, gDumpText);
    Platform::SignalSafeFile file;
    // If the file cannot be created, no dump is written and the filter still returns 1.
    if (file.Create(gDumpPath)) {
        file.Write(gDumpText.Data(), gDumpText.Length());
        file.Commit();
    }
    return 1;
}

} // namespace Jorl
