#pragma once
// What the processor offers beyond the x86-64 baseline (SSE2), asked once.
// Hot loops with a wider form pick it at run time; every form gives the
// same results.
namespace Jorl {

// The forms a hot loop may pick, narrowest first.
enum class CpuForms { Baseline, Avx2, All };

bool CpuHasAvx2();
// AVX-512 with its byte and word operations (F and BW).
bool CpuHasAvx512();
// Tests cap the forms loops pick (Baseline checks the SSE2 ones, Avx2 the
// 32-byte ones on a processor that has more) and lift the cap with All.
void LimitCpuForms(CpuForms widest);

} // namespace Jorl
