/*
 * Keeps the registered DemoChannel in an atomic pointer, so any thread can set or read it.
 */
#include "engine/crash/DemoChannel.h"

#include <atomic>

namespace Jorl {
namespace {
std::atomic<DemoChannel*> gDemoChannel{nullptr};
} // namespace

void SetDemoChannel(DemoChannel* channel) { gDemoChannel = channel; }
DemoChannel* GetDemoChannel() { return gDemoChannel.load(); }

} // namespace Jorl
