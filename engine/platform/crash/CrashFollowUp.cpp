/*
 * Runs crash follow-up work on a thread of its own, driven through two pipes.
 * StartCrashFollowUpThread creates the pipes and the thread. RunCrashFollowUp, called from a
 * signal handler, stores the record and function in atomics and writes 'G' to the request pipe. It
 * then polls the reply pipe for 'D' (done) or 'W' (no deadline), which the follow-up thread
 * writes. StopCrashFollowUpThread closes the request write end, so the thread's read meets end of
 * file and the thread ends before the other ends are closed.
 */
#include "engine/platform/crash/CrashFollowUp.h"

#include "engine/platform/system/Threads.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::mutex gStartLock;

// --- Follow-up thread ------------------------------------------------------

Thread* gFollowUpThread = nullptr; // a pointer: usable before static initialisation ends
std::atomic<bool> gFollowUpRunning{false};
// Zero until the thread has started running; compared with the caller's id so the thread never
// waits on its own reply.
std::atomic<int> gFollowUpThreadId{0};
// Index 0 is the read end and 1 the write end. Requests carry 'G' to the thread; replies carry 'W'
// and 'D' back.
int gRequestPipe[2] = {-1, -1};
int gReplyPipe[2] = {-1, -1};
std::atomic<CrashFollowUp> gPendingFollowUp{nullptr};
std::atomic<const CrashRecord*> gPendingRecord{nullptr};
std::atomic<int> gFollowUpTimeLimit{15000};

int64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 500000000 ns give 2500 ms.
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void FollowUpThreadMain(int requestFd, int replyFd)
{
    // Ordinary signals belong to the other threads.
    sigset_t set;
    // Fatal signals stay open, so a fault in the follow-up still reaches the crash handler.
    sigfillset(&set);
    for (int sig : kFatalSignals)
        sigdelset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    gFollowUpThreadId = int(CurrentThreadId());
    for (;;) {
        char c;
        ssize_t n = read(requestFd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file after StopCrashFollowUpThread closed the write end; an error ends
        // the thread as well.
        if (n <= 0)
            break;
        CrashFollowUp followUp = gPendingFollowUp.load();
        const CrashRecord* record = gPendingRecord.load();
        // Both are loaded after the request byte arrives; RunCrashFollowUp stores them before
        // writing it.
        if (followUp && record)
            followUp(*record);
        // 'D' goes back even when nothing ran, so the waiter is not left to its deadline.
        char done = 'D';
        while (write(replyFd, &done, 1) < 0 && errno == EINTR) {
        }
    }
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

bool StartCrashFollowUpThread()
{
    std::lock_guard<std::mutex> lock(gStartLock);
    // A second start changes nothing and reports success.
    if (gFollowUpRunning)
        return true;
    if (pipe2(gRequestPipe, O_CLOEXEC) != 0)
        return false;
    if (pipe2(gReplyPipe, O_CLOEXEC) != 0) {
        CloseFd(gRequestPipe[0]);
        CloseFd(gRequestPipe[1]);
        return false;
    }
    int requestFd = gRequestPipe[0], replyFd = gReplyPipe[1];
    auto* thread = new Thread;
    if (!thread->Start("crash report", [requestFd, replyFd] { FollowUpThreadMain(requestFd, replyFd); })) {
        // A crash is then reported from the signal handler alone.
        delete thread;
        for (int* fd : {&gRequestPipe[0], &gRequestPipe[1], &gReplyPipe[0], &gReplyPipe[1]})
            CloseFd(*fd);
        return false;
    }
    gFollowUpThread = thread;
    gFollowUpRunning = true;
    return true;
}

void StopCrashFollowUpThread()
{
    std::lock_guard<std::mutex> lock(gStartLock);
    if (!gFollowUpRunning)
        return;
    gFollowUpRunning = false;
    CloseFd(gRequestPipe[1]); // the thread reads the end of the pipe and leaves
    // Joined before the reply write end is closed, because the thread may still write to it.
    gFollowUpThread->Join();
    delete gFollowUpThread;
    gFollowUpThread = nullptr;
    gFollowUpThreadId = 0;
    CloseFd(gRequestPipe[0]);
    CloseFd(gReplyPipe[0]);
    CloseFd(gReplyPipe[1]);
}

bool RunCrashFollowUp(const CrashRecord& record, CrashFollowUp followUp)
{
    // On the follow-up thread itself, waiting would be for a reply that thread alone could send.
    if (!gFollowUpRunning.load() || int(CurrentThreadId()) == gFollowUpThreadId.load())
        return false;
    gPendingRecord = &record;
    gPendingFollowUp = followUp;
    char go = 'G';
    if (write(gRequestPipe[1], &go, 1) != 1)
        return false;
    bool limited = true;
    // The limit is read once per call, so SetCrashFollowUpTimeLimit does not change a wait already
    // under way.
    int64_t deadline = MonotonicMs() + gFollowUpTimeLimit.load();
    for (;;) {
        // -1 makes poll wait without limit once 'W' has arrived.
        int timeout = -1;
        if (limited) {
            int64_t left = deadline - MonotonicMs();
            if (left <= 0)
                return false;
            // With a limit of 15000 and 4000 ms gone, poll waits at most 11000 ms.
            timeout = int(left);
        }
        pollfd p{gReplyPipe[0], POLLIN, 0};
        int n = poll(&p, 1, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            continue; // the deadline check above ends it
        char c;
        ssize_t got = read(gReplyPipe[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the thread's write end is closed.
        if (got != 1)
            return false;
        // Other bytes are ignored and the wait goes on.
        if (c == 'W')
            limited = false;
        else if (c == 'D')
            return true;
    }
}

void CrashFollowUpWaitsForUser()
{
    // Does nothing on any other thread.
    if (int(CurrentThreadId()) != gFollowUpThreadId.load())
        return;
    char c = 'W';
    while (write(gReplyPipe[1], &c, 1) < 0 && errno == EINTR) {
    }
}

void SetCrashFollowUpTimeLimit(int milliseconds) { gFollowUpTimeLimit = milliseconds; }

bool IsCrashFollowUpThread() { return int(CurrentThreadId()) == gFollowUpThreadId.load(); }

} // namespace Jorl::Platform
