#include "engine/platform/system/Threads.h"

#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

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

Thread::Thread(std::string name, std::function<void()> body)
    : mThread([name = std::move(name), body = std::move(body)] {
          pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
          body();
      })
{
}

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

} // namespace Jorl::Platform
