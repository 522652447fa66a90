#pragma once
// Fatal signals (segmentation fault, bus error, illegal instruction,
// floating-point error, abort). One process-wide handler, run on an
// alternate stack, takes a snapshot of the fault into a CrashRecord and
// hands it to the installed crash filter. Afterwards the signal takes its
// earlier course (an earlier handler, else the default action), so core
// dumps still happen.
//
// The filter runs inside the signal handler: it may only do
// async-signal-safe work (no allocation, no locks, no stdio). Work that
// needs more runs on the crash follow-up thread (CrashFollowUp.h), while
// the faulting thread waits; files are written with SignalSafeFile.
#include <cstddef>
#include <cstdint>

namespace Jorl::Platform {

// What the fault was, as far as the signal and its code tell.
enum class CrashKind {
    AccessViolation,
    StackOverflow,
    Misalignment,
    InPageError,
    IllegalInstruction,
    PrivilegedInstruction,
    IntegerDivideByZero,
    IntegerOverflow,
    FloatDivideByZero,
    FloatOverflow,
    FloatUnderflow,
    FloatInexact,
    FloatInvalid,
    FloatSubscript,
    Other, // abort and anything without a fault of its own
};

struct CrashSegment {
    uint64_t mStart = 0; // virtual address in the module's own numbering
    uint64_t mSize = 0;
};

// One loaded program file (the program, a shared library, the vdso).
struct CrashModule {
    static constexpr int kMaxSegments = 8;
    static constexpr int kMaxPath = 256;
    uintptr_t mStart = 0; // first mapped byte
    uintptr_t mEnd = 0;   // one past the last mapped byte
    uintptr_t mBias = 0;  // load address minus the module's own addresses
    int mSegmentCount = 0;
    CrashSegment mSegments[kMaxSegments];
    char mPath[kMaxPath] = {};
};

// Where an address lies: module index (-1 for none) and the loadable
// segment (from 1, 0 for none) with the offset into it.
struct CrashLocation {
    int mModule = -1;
    int mSection = 0;
    uint64_t mOffset = 0;
};

struct CrashFrame {
    uintptr_t mPc = 0;
    uintptr_t mFrame = 0; // frame pointer, or the frame's stack address
    CrashLocation mWhere;
};

struct CrashRegister {
    const char* mName = "";
    uint64_t mValue = 0;
    int mDigits = 8;
    int mGap = 1; // blanks before it when it is not first on its line
};

struct CrashRecord {
    static constexpr int kMaxRegisters = 40;
    static constexpr int kMaxRegisterLines = 6;
    static constexpr int kMaxFrames = 64;
    static constexpr int kMaxModules = 256;

    int mSignal = 0;
    int mCode = 0; // the signal's si_code
    const char* mSignalName = "";
    CrashKind mKind = CrashKind::Other;
    uintptr_t mFaultAddress = 0; // the data address of a memory fault
    uintptr_t mPc = 0;           // the instruction that faulted
    uintptr_t mSp = 0;
    CrashLocation mWhere;        // of mPc
    uint32_t mThreadId = 0;

    // Registers, grouped into lines as a report shows them.
    int mRegisterLineCount = 0;
    int mRegisterLineLength[kMaxRegisterLines] = {};
    CrashRegister mRegisters[kMaxRegisters];

    // The stack from the faulting frame outward. mUnwound: taken by the
    // unwinder from the program's unwind tables; otherwise by following
    // frame pointers.
    bool mUnwound = false;
    int mFrameCount = 0;
    CrashFrame mFrames[kMaxFrames];

    int mModuleCount = 0;
    CrashModule mModules[kMaxModules];

    // The system, from uname when the handler was installed.
    char mSystemName[65] = {};
    char mSystemRelease[65] = {};
    char mSystemVersion[65] = {};
    char mMachine[65] = {};
};

// The filter's answer: 0 passes the signal on to whatever handled it before
// (the default action when nothing did); 1 ends the process now by the
// default action.
using CrashFilter = int (*)(const CrashRecord& record);

// Installs the filter and returns the one it replaces. The first non-null
// filter installs the signal handlers (and an alternate stack for the
// calling thread); a null filter puts the earlier handlers back.
CrashFilter SetCrashFilter(CrashFilter filter);

// Gives the calling thread an alternate signal stack for its lifetime, so a
// stack overflow on it can still be reported. Threads the program starts
// hold one of these.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* mStack = nullptr;
    void* mPreviousSp = nullptr;
    size_t mPreviousSize = 0;
    bool mPreviousDisabled = true;
};

// Reads the loaded modules into the record and says where an address lies.
// Safe in a signal handler; also usable at any other time.
void CaptureCrashModules(CrashRecord& record);
CrashLocation LocateCrashAddress(const CrashRecord& record, uintptr_t address);

// Faults on purpose (a write to an unmapped address): the way the program's
// crash option ends it through its crash handling.
[[noreturn]] void RaiseFatalFault();

} // namespace Jorl::Platform
