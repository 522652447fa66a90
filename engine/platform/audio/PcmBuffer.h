#pragma once
// A whole sound in memory, as the sound readers decode it: 8-bit unsigned or
// 16-bit signed samples, mono or stereo, at any rate. It never changes after
// it is made, so any number of voices share one through a shared pointer and
// a voice keeps it alive after its owner let it go.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Jorl::Platform {

struct PcmFormat {
    int channels = 1;
    int bits = 16;
    uint32_t rate = 22050;

    int BlockAlign() const { return channels * bits / 8; }
};

class PcmBuffer {
public:
    // The rates a sound may have; the same bounds limit a voice's frequency.
    static constexpr uint32_t kMinRate = 100;
    static constexpr uint32_t kMaxRate = 200000;

    // Empty when the format is not one the mixer plays (1 or 2 channels, 8
    // or 16 bits, a rate inside the bounds) or the bytes hold no whole
    // frame; `error` then says why. Bytes beyond the last whole frame are
    // dropped; 16-bit samples are little-endian.
    static std::shared_ptr<const PcmBuffer> Make(const PcmFormat& format, std::vector<uint8_t> bytes,
                                                 std::string* error = nullptr);
    // Whether the format is one the mixer plays; `error` says why not.
    static bool IsPlayable(const PcmFormat& format, std::string* error = nullptr);

    const PcmFormat& Format() const { return mFormat; }
    size_t Frames() const { return mFrames; }
    // The sample bytes as made: frames x block align.
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    size_t ByteCount() const { return mBytes.size(); }
    // Sample `channel` of frame `frame` as a 16-bit value (8-bit samples are
    // centred and scaled up).
    int Sample(size_t frame, int channel) const;

private:
    PcmBuffer(const PcmFormat& format, std::vector<uint8_t> bytes);

    PcmFormat mFormat;
    std::vector<uint8_t> mBytes;
    size_t mFrames = 0;
};

} // namespace Jorl::Platform
