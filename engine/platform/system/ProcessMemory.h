#pragma once
// The memory the process holds, as the system counts it: what a player's
// machine gives up to the game, whatever the heap keeps for itself.
#include <cstdint>

namespace Jorl::Platform {

struct ResidentMemory {
    // Resident now and the most it has been since the process started;
    // -1 where the system does not tell.
    int64_t mBytes = -1;
    int64_t mPeakBytes = -1;
};

ResidentMemory GetResidentMemory();

} // namespace Jorl::Platform
