#include "engine/util/CpuFeatures.h"

#include <atomic>

namespace Jorl {

namespace {

std::atomic<bool> gWiderFormsAllowed{true};

} // namespace

bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && gWiderFormsAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void AllowWiderCpuForms(bool allow) { gWiderFormsAllowed = allow; }

} // namespace Jorl
