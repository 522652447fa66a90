/*
 * Builds gIntroTimeline once: nine rising times, 7 and then each previous time plus the next step,
 * giving 7, 17, 26, 30.5, 35.5, 39, 41, 44 and 53.5.
 */
#include "game/ui/IntroTimeline.h"

#include <cstddef>

namespace {

std::array<float, 9> BuildIntroTimeline()
{
    static const float kSteps[8] = {10.0f, 9.0f, 4.5f, 5.0f, 3.5f, 2.0f, 3.0f, 9.5f};
    std::array<float, 9> times{};
    times[0] = 7.0f;
    for (int i = 0; i < 8; ++i)
        times[size_t(i) + 1] = times[size_t(i)] + kSteps[i];
    return times;
}

} // namespace

const std::array<float, 9> gIntroTimeline = BuildIntroTimeline();
