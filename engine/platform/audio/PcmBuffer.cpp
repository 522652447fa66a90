/*
 * Checks that a format can be played, builds an immutable sound trimmed to whole frames with
 * 16-bit samples in native byte order, and reads single samples as signed 16-bit values.
 */
#include "engine/platform/audio/PcmBuffer.h"

#include <bit>
#include <cstring>

namespace Jorl::Platform {

bool PcmBuffer::IsPlayable(const PcmFormat& format, std::string* error)
{
    const char* why = nullptr;
    if (format.channels != 1 && format.channels != 2)
        why = "sounds have one or two channels";
    else if (format.bits != 8 && format.bits != 16)
        why = "samples have 8 or 16 bits";
    else if (format.rate < kMinRate || format.rate > kMaxRate)
        why = "the sample rate is outside 100 to 200000 Hz";
    if (why && error)
        *error = why;
    return why == nullptr;
}

std::shared_ptr<const PcmBuffer> PcmBuffer::Make(const PcmFormat& format, std::vector<uint8_t> bytes,
                                                 std::string* error)
{
    if (!IsPlayable(format, error))
        return nullptr;
    // This runs after the format check, so the block align is 1, 2 or 4 bytes; fewer bytes than
    // that would make zero frames.
    if (bytes.size() < size_t(format.BlockAlign())) {
        if (error)
            *error = "the sound holds no whole sample frame";
        return nullptr;
    }
    return std::shared_ptr<const PcmBuffer>(new PcmBuffer(format, std::move(bytes)));
}

PcmBuffer::PcmBuffer(const PcmFormat& format, std::vector<uint8_t> bytes)
    : mFormat(format), mBytes(std::move(bytes))
{
    // Example: stereo 16-bit data has a block align of 4, so 10 bytes give 2 frames and the resize
    // drops the last 2 bytes.
    mFrames = mBytes.size() / size_t(format.BlockAlign());
    mBytes.resize(mFrames * size_t(format.BlockAlign()));
    // Data arrives little-endian, so on big-endian hosts each 16-bit pair is swapped once here,
    // and Sample can memcpy it as is.
    if constexpr (std::endian::native == std::endian::big) {
        if (format.bits == 16) {
            for (size_t i = 0; i + 1 < mBytes.size(); i += 2)
                std::swap(mBytes[i], mBytes[i + 1]);
        }
    }
}

int PcmBuffer::Sample(size_t frame, int channel) const
{
    const size_t index = frame * size_t(mFormat.channels) + size_t(channel);
    if (mFormat.bits == 8)
        return (int(mBytes[index]) - 128) * 256;
    int16_t value;
    std::memcpy(&value, &mBytes[index * 2], 2);
    return value;
}

} // namespace Jorl::Platform
