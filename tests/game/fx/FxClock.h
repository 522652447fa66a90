#pragma once
// The effects' clocks run in single precision, 0.01 a step: the update at
// which such a clock from 0 first passes a limit.
inline int StepsToPass(float limit)
{
    int steps = 0;
    for (float t = 0; !(t > limit); ++steps)
        t += 0.01;
    return steps;
}
