#pragma once
// The animated intro's timeline: nine times in seconds of the intro clock,
// built before the program's entry, each from the one before.
#include <array>

extern const std::array<float, 9> gIntroTimeline;
