#pragma once
// Threads of the engine (loading, cursor) and what it asks of their
// operating-system side: ids, priority, names.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace Jorl::Platform {

// The calling thread's id as the system numbers threads.
uint32_t CurrentThreadId();

enum class ThreadPriority { Normal, AboveNormal };
// Best effort: an unprivileged process may not raise a priority, and then
// the thread runs on as it was. True when the change was made.
bool SetCurrentThreadPriority(ThreadPriority priority);

// A thread that is joined when the object goes, so none outlives its owner.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(Thread&& other) noexcept = default;
    // Joins the thread this object held before taking the other's.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs the body on a thread of its own, named for debuggers and process
    // lists (15 characters at most), after joining the one held before.
    // False when the system will not start a thread (its memory, address
    // space or number of threads at a limit): the body has not run, and the
    // caller does the work another way.
    bool Start(std::string name, std::function<void()> body);
    bool Joinable() const { return mThread.joinable(); }
    void Join();
    // Lets the thread run on by itself: its body must need nothing that
    // may go before it ends.
    void Detach();
    // The running thread's id; the default id when none runs.
    std::thread::id Id() const { return mThread.get_id(); }

private:
    std::thread mThread;
};

// Tests only: while set, every Thread::Start of the process answers false,
// as on a system at its limit.
void SetThreadStartsRefusedForTests(bool refused);

} // namespace Jorl::Platform
