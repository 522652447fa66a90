#pragma once
// What the processor offers beyond the x86-64 baseline (SSE2), asked once.
// Hot loops with a wider form pick it at run time; both forms give the
// same results.
namespace Jorl {

bool CpuHasAvx2();
// Tests turn the wider forms off (false) to check the baseline ones, and
// back on (true) to follow the processor again.
void AllowWiderCpuForms(bool allow);

} // namespace Jorl
