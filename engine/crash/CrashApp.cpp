#include "engine/crash/CrashApp.h"

#include <atomic>

namespace Jorl {
namespace {
// Read by the crash handler in a signal context: a lock-free atomic.
std::atomic<CrashApp*> gCrashApp{nullptr};
} // namespace

void SetCrashApp(CrashApp* app) { gCrashApp = app; }
CrashApp* GetCrashApp() { return gCrashApp.load(); }

} // namespace Jorl
