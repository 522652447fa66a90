/*
 * Answers whether the processor has AVX2 or AVX-512. Each answer is probed once and then capped by
 * a process-wide widest allowed form. On non-x86 builds both answers are false.
 */
#include "engine/util/CpuFeatures.h"

#include <atomic>

namespace Jorl {

namespace {

std::atomic<CpuForms> gWidestAllowed{CpuForms::All};

bool Allowed(CpuForms form)
{
    // Relies on the enum's order: with the cap at Avx2, Avx2 (1) passes and All (2) does not.
    return int(form) <= int(gWidestAllowed.load(std::memory_order_relaxed));
}

} // namespace

bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    // The probe runs once, on first call; the cap is checked on every call.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && Allowed(CpuForms::Avx2);
#else
    return false;
#endif
}

bool CpuHasAvx512()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has && Allowed(CpuForms::All);
#else
    return false;
#endif
}

void LimitCpuForms(CpuForms widest) { gWidestAllowed = widest; }

} // namespace Jorl
