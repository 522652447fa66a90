#include "engine/platform/system/Threads.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <system_error>
#include <sys/syscall.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

std::atomic<bool> gStartsRefused{false};

// The nice value threads start with; "above normal" is one step better.
int BaseNice()
{
    static const int base = [] {
        errno = 0;
        int n = getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? n : 0;
    }();
    return base;
}

} // namespace

uint32_t CurrentThreadId() { return uint32_t(syscall(SYS_gettid)); }

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    int nice = BaseNice() - (priority == ThreadPriority::AboveNormal ? 1 : 0);
    // On Linux a nice value belongs to the thread named by its id.
    return setpriority(PRIO_PROCESS, id_t(CurrentThreadId()), nice) == 0;
}

bool Thread::Start(std::string name, std::function<void()> body)
{
    Join();
    if (gStartsRefused.load())
        return false;
    try {
        mThread = std::thread([name = std::move(name), body = std::move(body)] {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            body();
        });
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SetThreadStartsRefusedForTests(bool refused) { gStartsRefused.store(refused); }

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other) {
        Join();
        mThread = std::move(other.mThread);
    }
    return *this;
}

void Thread::Join()
{
    if (!mThread.joinable())
        return;
    if (mThread.get_id() == std::this_thread::get_id())
        mThread.detach(); // the thread ends its own holder: it finishes by itself
    else
        mThread.join();
}

void Thread::Detach()
{
    if (mThread.joinable())
        mThread.detach();
}

} // namespace Jorl::Platform
