#pragma once
// Small sounds for the mixer's tests, and the frames a null output gives.
#include "engine/platform/audio/PcmBuffer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace AudioTest {

// 16-bit samples, interleaved when stereo.
inline std::shared_ptr<const Jorl::Platform::PcmBuffer> Sound16(const std::vector<int16_t>& samples, int channels,
                                                               uint32_t rate = 44100)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        bytes[i * 2] = uint8_t(uint16_t(samples[i]));
        bytes[i * 2 + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return Jorl::Platform::PcmBuffer::Make({channels, 16, rate}, std::move(bytes));
}

// 8-bit unsigned samples.
inline std::shared_ptr<const Jorl::Platform::PcmBuffer> Sound8(const std::vector<uint8_t>& samples, int channels,
                                                              uint32_t rate = 44100)
{
    return Jorl::Platform::PcmBuffer::Make({channels, 8, rate}, samples);
}

// A sample scaled by an attenuation in hundredths of a decibel, rounded as
// the mixer's output is.
inline int16_t Attenuated(double sample, int hundredths)
{
    double gain = hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
    return int16_t(std::lrint(sample * gain));
}

} // namespace AudioTest
