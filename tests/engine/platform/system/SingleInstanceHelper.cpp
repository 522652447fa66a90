// A second program for the single-instance tests.
//   helper <folder> <name> hold    takes the lock, prints "first", then waits
//                                  up to 10 s for the notify message and
//                                  prints "notified <wParam> <lParam>"
//   helper <folder> <name> second  as a second copy, asks the first to come
//                                  forward with (7, 9)
// Exit codes: 0 notified, 2 timed out, 3 another copy runs (and was asked),
// 4 the request failed, 5 this copy was first, 6 the lock failed.
#include "engine/platform/system/SingleInstance.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace Jorl::Platform;

namespace {

uint32_t gNotify = 0;
bool gNotified = false;

LResult Proc(WindowHandle, uint32_t msg, WParam wp, LParam lp)
{
    if (msg == gNotify && !gNotified) {
        gNotified = true;
        std::printf("notified %lu %ld\n", (unsigned long)wp, (long)lp);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 64;
    SingleInstance instance;
    SingleInstance::Result r = instance.Acquire(argv[1], argv[2]);
    if (std::strcmp(argv[3], "second") == 0) {
        if (r == SingleInstance::Result::AlreadyRunning)
            return instance.NotifyRunningInstance(7, 9) ? 3 : 4;
        return r == SingleInstance::Result::First ? 5 : 6;
    }
    if (r == SingleInstance::Result::AlreadyRunning)
        return 3;
    if (r != SingleInstance::Result::First)
        return 6;

    HeadlessBackend backend;
    WindowParams params;
    params.kind = WindowKind::MessageOnly;
    params.proc = Proc;
    backend.CreateWindow(params);
    gNotify = backend.RegisterWindowMessage(std::string("Notify") + argv[2]);
    instance.SetNotifyMessage(gNotify);
    backend.AddMessageSource(&instance);
    std::printf("first\n");
    std::fflush(stdout);

    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        Message m;
        while (backend.PeekMessage(m))
            backend.DispatchMessage(m);
        if (gNotified)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 2;
}
