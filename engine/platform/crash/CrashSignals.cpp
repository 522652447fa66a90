/*
 * Catches fatal signals, fills one static CrashRecord and hands it to a filter. SetCrashFilter
 * first does what a handler may not: it makes the probe pipe, calls uname, runs the unwinder once
 * and gives the installing thread an alternate stack. The handler lets one thread report. It takes
 * registers, the modules listed in /proc/self/maps and a backtrace, from the unwinder or from
 * frame pointers, then calls the filter. The filter's result picks the handler installed before or
 * the default action. Reads of addresses that may be bad pass through a pipe, so they fail with an
 * error instead of faulting.
 */
#include "engine/platform/crash/CrashSignals.h"

#include "engine/platform/crash/CrashFollowUp.h"
#include "engine/platform/system/Threads.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

namespace Jorl::Platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFatalSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));
// Room for the handler, the unwinder and the sanitizers' larger frames.
constexpr size_t kAltStackSize = 256 * 1024;
// A smaller one that a thread already has is replaced while we hold ours.
constexpr size_t kMinAltStackSize = 64 * 1024;
// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

// Also guards gInstalled and gPrevious.
std::mutex gInstallLock; // SetCrashFilter
std::atomic<CrashFilter> gFilter{nullptr};
bool gInstalled = false;
// Indexed like kFatalSignals: the actions in place before ours, put back on removal and used by
// PassOn.
struct sigaction gPrevious[kFatalSignalCount];
// Id of the first thread to enter the handler; zero until then and never reset.
std::atomic<int> gCrashingThread{0};

CrashRecord gRecord; // the one snapshot a crash fills; never on a stack
struct utsname gSystem;
bool gHaveSystem = false;

// Copies through a pipe so that a bad address gives EFAULT instead of a
// second fault inside the handler.
std::atomic<int> gProbeRead{-1};
std::atomic<int> gProbeWrite{-1};
std::once_flag gProbeOnce;

void EnsureProbePipe()
{
    std::call_once(gProbeOnce, [] {
        int fds[2];
        // Non-blocking, so a full pipe gives an error in the handler instead of a hang.
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            gProbeRead = fds[0];
            gProbeWrite = fds[1];
        }
    });
}

// The kernel reads src while writing it into the pipe, so an unmapped source fails the write with
// EFAULT. The bytes are then read back into dst. Only a copy of the whole size counts as success,
// and the size is capped at 4096.
bool SafeCopy(void* dst, uintptr_t src, size_t size)
{
    int r = gProbeRead.load(), w = gProbeWrite.load();
    if (r < 0 || w < 0 || size == 0 || size > 4096)
        return false;
    ssize_t n = write(w, reinterpret_cast<const void*>(src), size);
    if (n <= 0)
        return false;
    ssize_t got = read(r, dst, size_t(n));
    // A short write is still drained, so the pipe is empty for the next copy, but it counts as
    // failure.
    return n == ssize_t(size) && got == n;
}

void CopyText(char* dst, size_t capacity, const char* src)
{
    // Copies at most capacity - 1 characters and always terminates; a null src gives an empty
    // string.
    size_t i = 0;
    for (; src && src[i] && i + 1 < capacity; ++i)
        dst[i] = src[i];
    dst[i] = '\0';
}

// --- Modules ---------------------------------------------------------------

bool ParseHex(const char*& p, uintptr_t& value)
{
    value = 0;
    // Takes hex digits of either case until the first other character; false when there were none,
    // with p unmoved.
    const char* start = p;
    for (;; ++p) {
        char c = *p;
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        value = value * 16 + uintptr_t(d);
    }
    return p != start;
}

void SkipField(const char*& p)
{
    // Moves past the field and the spaces after it; at the string's end p stays on the terminator.
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
}

// Fills a module from the program headers mapped at its first byte.
bool ReadElfModule(CrashModule& m)
{
    // The header is read from memory through SafeCopy, since the mapping may not be readable.
    ElfW(Ehdr) eh;
    if (!SafeCopy(&eh, m.mStart, sizeof eh))
        return false;
    // At most 64 program headers, the size of the local array below.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0 || eh.e_phnum > 64)
        return false;
    // The header table must lie inside the mapping: for a mapping of 0x2000 bytes, phoff plus the
    // table may be at most 0x2000.
    if (eh.e_phoff + uint64_t(eh.e_phnum) * sizeof(ElfW(Phdr)) > m.mEnd - m.mStart)
        return false;
    ElfW(Phdr) ph[64];
    if (!SafeCopy(ph, m.mStart + eh.e_phoff, eh.e_phnum * sizeof(ElfW(Phdr))))
        return false;
    bool haveBias = false;
    for (int i = 0; i < eh.e_phnum; ++i) {
        if (ph[i].p_type != PT_LOAD)
            continue;
        // The bias comes from the segment that maps file offset 0: its vaddr is rounded down to
        // the segment's alignment and taken from where the mapping starts. A segment at vaddr 0
        // mapped at 0x7f0000000000 gives that address; a segment at vaddr 0x400000 mapped at
        // 0x400000 gives bias 0.
        if (!haveBias && ph[i].p_offset == 0) {
            uintptr_t align = ph[i].p_align > 1 ? uintptr_t(ph[i].p_align) : 1;
            m.mBias = m.mStart - (uintptr_t(ph[i].p_vaddr) & ~(align - 1));
            haveBias = true;
        }
        // Segments past kMaxSegments are left out; a size is the larger of the file and memory
        // sizes.
        if (m.mSegmentCount < CrashModule::kMaxSegments) {
            CrashSegment& s = m.mSegments[m.mSegmentCount++];
            s.mStart = ph[i].p_vaddr;
            s.mSize = ph[i].p_memsz > ph[i].p_filesz ? ph[i].p_memsz : ph[i].p_filesz;
        }
    }
    if (!haveBias)
        m.mBias = m.mStart;
    return true;
}

// One line of /proc/self/maps.
void AddMapping(CrashRecord& record, const char* line)
{
    const char* p = line;
    uintptr_t start, end, offset;
    // A line reads "start-end perms offset device inode path"; the device and inode are skipped
    // unread.
    if (!ParseHex(p, start) || *p++ != '-' || !ParseHex(p, end) || *p++ != ' ')
        return;
    bool readable = p[0] == 'r';
    SkipField(p); // permissions
    if (!ParseHex(p, offset))
        return;
    while (*p == ' ')
        ++p;
    SkipField(p); // device
    SkipField(p); // inode
    const char* path = p;
    // Keeps only file mappings and the vdso; anonymous memory, the heap and the stack end here.
    if (path[0] != '/' && std::strcmp(path, "[vdso]") != 0)
        return;

    if (record.mModuleCount > 0) {
        CrashModule& last = record.mModules[record.mModuleCount - 1];
        // A later mapping of the same file, not at offset 0 (or a bracketed name), starting past
        // the module's end, extends that module instead of making a new one.
        if (std::strncmp(last.mPath, path, CrashModule::kMaxPath - 1) == 0 && (offset != 0 || path[0] == '[') && start >= last.mEnd) {
            last.mEnd = end;
            return;
        }
    }
    // A new module starts only at a readable mapping of file offset 0.
    if (offset != 0 || !readable || record.mModuleCount >= CrashRecord::kMaxModules)
        return;
    CrashModule& m = record.mModules[record.mModuleCount];
    m = CrashModule();
    m.mStart = start;
    m.mEnd = end;
    CopyText(m.mPath, sizeof m.mPath, path);
    // The count grows only when the ELF headers parse, so a rejected slot is overwritten by the
    // next candidate.
    if (ReadElfModule(m))
        ++record.mModuleCount;
}

void CaptureModulesLocked(CrashRecord& record)
{
    record.mModuleCount = 0;
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Reads in 4 KB chunks with plain read and builds lines in a fixed buffer, without allocating;
    // lines of 1023 characters or more are skipped whole.
    char chunk[4096];
    char line[1024];
    size_t lineLength = 0;
    bool overlong = false;
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                line[lineLength] = '\0';
                if (!overlong)
                    AddMapping(record, line);
                lineLength = 0;
                overlong = false;
            } else if (lineLength + 1 < sizeof line) {
                line[lineLength++] = c;
            } else {
                overlong = true;
            }
        }
    }
    close(fd);
}

CrashLocation Locate(const CrashRecord& record, uintptr_t address)
{
    CrashLocation where;
    // The first module whose range holds the address wins.
    for (int i = 0; i < record.mModuleCount; ++i) {
        const CrashModule& m = record.mModules[i];
        if (address < m.mStart || address >= m.mEnd)
            continue;
        where.mModule = i;
        // With bias 0x7f0000000000, the address 0x7f0000001234 gives rva 0x1234; in a segment
        // starting at 0x1000 that is section s + 1, offset 0x234.
        uint64_t rva = address - m.mBias;
        for (int s = 0; s < m.mSegmentCount; ++s) {
            const CrashSegment& seg = m.mSegments[s];
            if (rva >= seg.mStart && rva <= seg.mStart + seg.mSize) {
                where.mSection = s + 1;
                where.mOffset = rva - seg.mStart;
                break;
            }
        }
        break;
    }
    return where;
}

// --- Registers -------------------------------------------------------------

void AddRegister(CrashRecord& r, const char* name, uint64_t value, int digits, int gap = 1)
{
    // A count of zero means no line was opened yet; one past kMaxRegisterLines means the lines are
    // full.
    if (r.mRegisterLineCount == 0 || r.mRegisterLineCount > CrashRecord::kMaxRegisterLines)
        return;
    int total = 0;
    // Registers are stored one line after another, so the next free slot is the sum of all line
    // lengths.
    for (int i = 0; i < r.mRegisterLineCount; ++i)
        total += r.mRegisterLineLength[i];
    if (total >= CrashRecord::kMaxRegisters)
        return;
    r.mRegisters[total] = CrashRegister{name, value, digits, gap};
    ++r.mRegisterLineLength[r.mRegisterLineCount - 1];
}

void NewRegisterLine(CrashRecord& r)
{
    // Past the last line the count is set one higher, which stops AddRegister; CaptureRegisters
    // sets it back to the maximum at the end.
    if (r.mRegisterLineCount < CrashRecord::kMaxRegisterLines)
        r.mRegisterLineLength[r.mRegisterLineCount++] = 0;
    else
        r.mRegisterLineCount = CrashRecord::kMaxRegisterLines + 1; // full: stop adding
}

void CaptureRegisters(CrashRecord& r, const ucontext_t* uc, uintptr_t& fp)
{
    r.mRegisterLineCount = 0;
    fp = 0;
    if (!uc)
        return;
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    NewRegisterLine(r);
    AddRegister(r, "RAX", uint64_t(g[REG_RAX]), 16);
    AddRegister(r, "RBX", uint64_t(g[REG_RBX]), 16);
    AddRegister(r, "RCX", uint64_t(g[REG_RCX]), 16);
    AddRegister(r, "RDX", uint64_t(g[REG_RDX]), 16);
    AddRegister(r, "RSI", uint64_t(g[REG_RSI]), 16);
    AddRegister(r, "RDI", uint64_t(g[REG_RDI]), 16);
    NewRegisterLine(r);
    AddRegister(r, "RIP", uint64_t(g[REG_RIP]), 16);
    AddRegister(r, "RSP", uint64_t(g[REG_RSP]), 16);
    AddRegister(r, "RBP", uint64_t(g[REG_RBP]), 16, 2);
    NewRegisterLine(r);
    AddRegister(r, "R8", uint64_t(g[REG_R8]), 16);
    AddRegister(r, "R9", uint64_t(g[REG_R9]), 16);
    AddRegister(r, "R10", uint64_t(g[REG_R10]), 16);
    AddRegister(r, "R11", uint64_t(g[REG_R11]), 16);
    AddRegister(r, "R12", uint64_t(g[REG_R12]), 16);
    AddRegister(r, "R13", uint64_t(g[REG_R13]), 16);
    AddRegister(r, "R14", uint64_t(g[REG_R14]), 16);
    AddRegister(r, "R15", uint64_t(g[REG_R15]), 16);
    NewRegisterLine(r);
    // CS, GS and FS are 16-bit fields packed from the low end: 0x33 gives CS 0x33, GS 0 and FS 0.
    uint64_t seg = uint64_t(g[REG_CSGSFS]);
    AddRegister(r, "CS", seg & 0xFFFF, 4);
    AddRegister(r, "GS", (seg >> 16) & 0xFFFF, 4);
    AddRegister(r, "FS", (seg >> 32) & 0xFFFF, 4);
    NewRegisterLine(r);
    AddRegister(r, "Flags", uint64_t(g[REG_EFL]), 8);
    r.mPc = uintptr_t(g[REG_RIP]);
    r.mSp = uintptr_t(g[REG_RSP]);
    fp = uintptr_t(g[REG_RBP]);
#elif defined(__aarch64__)
    static const char* const kNames[31] = {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10",
                                           "X11", "X12", "X13", "X14", "X15", "X16", "X17", "X18", "X19", "X20",
                                           "X21", "X22", "X23", "X24", "X25", "X26", "X27", "X28", "X29", "X30"};
    const auto& m = uc->uc_mcontext;
    // A new line every 8 registers: X0 to X7, X8 to X15, X16 to X23, X24 to X30.
    for (int i = 0; i < 31; ++i) {
        if (i % 8 == 0)
            NewRegisterLine(r);
        AddRegister(r, kNames[i], m.regs[i], 16);
    }
    NewRegisterLine(r);
    AddRegister(r, "SP", m.sp, 16);
    AddRegister(r, "PC", m.pc, 16);
    AddRegister(r, "PSTATE", m.pstate, 8);
    r.mPc = uintptr_t(m.pc);
    r.mSp = uintptr_t(m.sp);
    // X29 holds the frame pointer by the AArch64 calling convention.
    fp = uintptr_t(m.regs[29]);
#else
    (void)uc;
#endif
    if (r.mRegisterLineCount > CrashRecord::kMaxRegisterLines)
        r.mRegisterLineCount = CrashRecord::kMaxRegisterLines;
}

// --- Stack -----------------------------------------------------------------

struct UnwindState {
    CrashRecord* mRecord;
    uintptr_t mPc;
    bool mFound;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* arg)
{
    auto* s = static_cast<UnwindState*>(arg);
    int beforeInstruction = 0;
    uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    // Frames of the handler itself come first; the walk starts at the
    // frame that was interrupted.
    if (!s->mFound) {
        // If the interrupted pc never appears, no frames are kept and Capture falls back to frame
        // pointers.
        if (ip != s->mPc)
            return _URC_NO_REASON;
        s->mFound = true;
    }
    CrashRecord& r = *s->mRecord;
    if (r.mFrameCount >= CrashRecord::kMaxFrames || ip == 0)
        return _URC_END_OF_STACK;
    CrashFrame& f = r.mFrames[r.mFrameCount++];
    f.mPc = ip;
    // The canonical frame address stands for the frame.
    f.mFrame = uintptr_t(_Unwind_GetCFA(context));
    return _URC_NO_REASON;
}

_Unwind_Reason_Code IgnoreFrame(_Unwind_Context*, void*) { return _URC_NO_REASON; }

// Takes [fp] as the caller's fp and the next word as the return address. The fault pc and fp are
// recorded first, then each step reads the two words through SafeCopy. The walk stops at a zero,
// misaligned or unreadable fp, at a next fp not above the current one (which also ends loops), or
// at a zero pc.
void WalkFramePointers(CrashRecord& r, uintptr_t pc, uintptr_t fp)
{
    r.mFrameCount = 0;
    while (r.mFrameCount < CrashRecord::kMaxFrames) {
        CrashFrame& f = r.mFrames[r.mFrameCount++];
        f.mPc = pc;
        f.mFrame = fp;
        uintptr_t words[2];
        if (fp == 0 || fp % sizeof(uintptr_t) != 0 || !SafeCopy(words, fp, sizeof words))
            break;
        uintptr_t next = words[0];
        pc = words[1];
        if (next <= fp || pc == 0)
            break;
        fp = next;
    }
}

// --- The handler -----------------------------------------------------------

CrashKind KindOf(int sig, int code, uintptr_t faultAddress, uintptr_t sp)
{
    switch (sig) {
    case SIGSEGV: {
        // With sp 0x7ffd0000 and a fault at 0x7ffcfff8, the distance is 8, within 64 KB, so it is
        // a stack overflow.
        uintptr_t distance = faultAddress > sp ? faultAddress - sp : sp - faultAddress;
        return sp != 0 && distance <= kStackOverflowReach ? CrashKind::StackOverflow : CrashKind::AccessViolation;
    }
    case SIGBUS:
        // Every SIGBUS code other than misalignment counts as an in-page error.
        return code == BUS_ADRALN ? CrashKind::Misalignment : CrashKind::InPageError;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? CrashKind::PrivilegedInstruction : CrashKind::IllegalInstruction;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return CrashKind::IntegerDivideByZero;
        case FPE_INTOVF: return CrashKind::IntegerOverflow;
        case FPE_FLTDIV: return CrashKind::FloatDivideByZero;
        case FPE_FLTOVF: return CrashKind::FloatOverflow;
        case FPE_FLTUND: return CrashKind::FloatUnderflow;
        case FPE_FLTRES: return CrashKind::FloatInexact;
        case FPE_FLTSUB: return CrashKind::FloatSubscript;
        // FPE_FLTINV and any unlisted code.
        default: return CrashKind::FloatInvalid;
        }
    default:
        return CrashKind::Other;
    }
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void Capture(CrashRecord& r, int sig, const siginfo_t* info, const ucontext_t* uc, uint32_t tid)
{
    r.mSignal = sig;
    r.mCode = info ? info->si_code : 0;
    r.mSignalName = SignalName(sig);
    r.mFaultAddress = info ? uintptr_t(info->si_addr) : 0;
    r.mThreadId = tid;
    r.mPc = r.mSp = 0;
    uintptr_t fp = 0;
    // Registers come first because the kind needs sp and Locate needs pc; modules come before any
    // Locate call.
    CaptureRegisters(r, uc, fp);
    r.mKind = KindOf(sig, r.mCode, r.mFaultAddress, r.mSp);

    CaptureModulesLocked(r);
    r.mWhere = Locate(r, r.mPc);

    r.mFrameCount = 0;
    UnwindState state{&r, r.mPc, false};
    if (r.mPc != 0)
        _Unwind_Backtrace(&CollectFrame, &state);
    // The unwinder's frames are used only when it reached the interrupted frame and gave at least
    // one.
    r.mUnwound = state.mFound && r.mFrameCount > 0;
    if (!r.mUnwound)
        WalkFramePointers(r, r.mPc, fp);
    for (int i = 0; i < r.mFrameCount; ++i)
        r.mFrames[i].mWhere = Locate(r, r.mFrames[i].mPc);

    // Taken from the uname call made at install.
    if (gHaveSystem) {
        CopyText(r.mSystemName, sizeof r.mSystemName, gSystem.sysname);
        CopyText(r.mSystemRelease, sizeof r.mSystemRelease, gSystem.release);
        CopyText(r.mSystemVersion, sizeof r.mSystemVersion, gSystem.version);
        CopyText(r.mMachine, sizeof r.mMachine, gSystem.machine);
    }
}

int SignalIndex(int sig)
{
    for (int i = 0; i < kFatalSignalCount; ++i)
        if (kFatalSignals[i] == sig)
            return i;
    return -1;
}

bool IsHandler(const struct sigaction& sa)
{
    // True when the saved action is a function rather than the default or ignore.
    if (sa.sa_flags & SA_SIGINFO)
        return sa.sa_sigaction != nullptr;
    return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

// Lets the signal go on: to the handler installed before ours when asked
// and there is one, else to the default action. A fault repeats when the
// handler returns; a signal that was sent is sent again.
void PassOn(int sig, const siginfo_t* info, bool toPrevious)
{
    int index = SignalIndex(sig);
    struct sigaction next;
    std::memset(&next, 0, sizeof next);
    next.sa_handler = SIG_DFL;
    sigemptyset(&next.sa_mask);
    // The saved action is reinstated as it was, flags and mask included.
    if (toPrevious && index >= 0 && IsHandler(gPrevious[index]))
        next = gPrevious[index];
    sigaction(sig, &next, nullptr);
    // si_code of zero or below means the signal was sent (kill, raise, abort), so returning would
    // not repeat it; it is sent again to this thread. A fault repeats its instruction on return
    // and meets the new action.
    if (!info || info->si_code <= 0)
        syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), sig);
}

} // namespace

CrashFilter SetCrashFilter(CrashFilter filter)
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    // While installed, a new filter only replaces the old one.
    CrashFilter previous = gFilter.exchange(filter);
    if (filter && !gInstalled) {
        EnsureProbePipe();
        gHaveSystem = uname(&gSystem) == 0;
        // The unwinder loads what it needs on first use; do that now, not
        // in the handler.
        _Unwind_Backtrace(&IgnoreFrame, nullptr);

        // Other threads get an alternate stack only from a ThreadCrashStack of their own; without
        // one the handler runs on the thread's stack, which an overflow leaves full.
        static ThreadCrashStack* mainStack = new ThreadCrashStack(); // kept for the process's life
        (void)mainStack;

        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = [](int sig, siginfo_t* info, void* context) {
            // errno is saved because the handler's calls may change it.
            int savedErrno = errno;
            int tid = int(CurrentThreadId());
            int expected = 0;
            // The first thread to fault claims the report. Another thread faulting meanwhile
            // sleeps for good. The same thread faulting again, or the follow-up thread, goes to
            // the default action at once instead of sleeping while the reporter waits on it.
            if (!gCrashingThread.compare_exchange_strong(expected, tid)) {
                if (expected != tid && !IsCrashFollowUpThread()) {
                    // Another thread is reporting and will end the process.
                    for (;;) {
                        timespec ts{0, 50 * 1000 * 1000};
                        nanosleep(&ts, nullptr);
                    }
                }
                // A fault while reporting: end at once.
                PassOn(sig, info, false);
                errno = savedErrno;
                return;
            }
            // With no filter left, nothing is captured and result 0 passes the signal to the
            // earlier handler.
            CrashFilter f = gFilter.load();
            int result = 0;
            if (f) {
                Capture(gRecord, sig, info, static_cast<const ucontext_t*>(context), uint32_t(tid));
                result = f(gRecord);
            }
            // Zero passes to the earlier handler when there is one; any other result goes to the
            // default action.
            PassOn(sig, info, result == 0);
            errno = savedErrno;
        };
        // SA_ONSTACK uses the thread's alternate stack when it has one; without SA_NODEFER the
        // same signal stays blocked inside the handler.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < kFatalSignalCount; ++i)
            sigaction(kFatalSignals[i], &sa, &gPrevious[i]);
        gInstalled = true;
    } else if (!filter && gInstalled) {
        for (int i = 0; i < kFatalSignalCount; ++i)
            sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
        gInstalled = false;
    }
    return previous;
}

// Keeps an enabled alternate stack of at least 64 KB. Otherwise it maps 256 KB plus one guard page
// below, installs that and remembers the earlier stack for the destructor.
ThreadCrashStack::ThreadCrashStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0)
        return;
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kMinAltStackSize)
        return; // the thread has one big enough already
    // One guard page below the stack turns an overflow of the handler itself
    // into a plain fault.
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* mem = mmap(nullptr, kAltStackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return;
    mprotect(mem, page, PROT_NONE);
    stack_t ss{};
    ss.ss_sp = static_cast<char*>(mem) + page;
    ss.ss_size = kAltStackSize;
    ss.ss_flags = 0;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(mem, kAltStackSize + page);
        return;
    }
    mStack = mem;
    mPreviousSp = current.ss_sp;
    mPreviousSize = current.ss_size;
    mPreviousDisabled = (current.ss_flags & SS_DISABLE) != 0;
}

ThreadCrashStack::~ThreadCrashStack()
{
    if (!mStack)
        return;
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    stack_t current{};
    // The earlier stack is put back only while ours is still installed; the memory is unmapped
    // either way.
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(mStack) + page) {
        // Put back what the thread had before.
        stack_t previous{};
        previous.ss_sp = mPreviousSp;
        previous.ss_size = mPreviousSize;
        previous.ss_flags = mPreviousDisabled ? SS_DISABLE : 0;
        sigaltstack(&previous, nullptr);
    }
    munmap(mStack, kAltStackSize + page);
}

void CaptureCrashModules(CrashRecord& record)
{
    // ReadElfModule reads through the probe pipe, and without it every module would be rejected.
    EnsureProbePipe();
    CaptureModulesLocked(record);
}

CrashLocation LocateCrashAddress(const CrashRecord& record, uintptr_t address) { return Locate(record, address); }

// Kept out of line and out of the sanitizers, so the store runs and faults.
__attribute__((noinline, no_sanitize("address", "undefined"))) void RaiseFatalFault()
{
    // A page that is never mapped: the store faults like any stray pointer.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 0;
    // If the store comes back, raise and then abort still end in a fatal signal.
    raise(SIGSEGV);
    abort();
}

} // namespace Jorl::Platform
