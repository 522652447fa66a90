/*
 * One atomic pointer holds the published registry; the release store pairs with the acquire load
 * across threads.
 */
#include "engine/image/ImageRegistry.h"

#include <atomic>

namespace Jorl {

namespace {
std::atomic<ImageRegistry*> gImageRegistry{nullptr};
}

ImageRegistry* GetImageRegistry()
{
    return gImageRegistry.load(std::memory_order_acquire);
}

void SetImageRegistry(ImageRegistry* registry)
{
    gImageRegistry.store(registry, std::memory_order_release);
}

} // namespace Jorl
