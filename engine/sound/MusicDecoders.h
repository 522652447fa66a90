#pragma once
// What the music interfaces decode while a song plays, on the streaming
// worker: Ogg Vorbis files read from disk by name, tracker modules through
// libopenmpt, and whole decoded sounds. Every decoder gives 16-bit stereo
// frames at its own rate.
#include "engine/platform/audio/PcmBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Jorl {

class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;
    virtual uint32_t Rate() const = 0;
    // The channels the file holds (a stream's byte positions count them).
    virtual int FileChannels() const = 0;
    // Goes to a position: a frame for a stream, an order for a module.
    virtual void Seek(uint64_t position) = 0;
    // Up to `frames` interleaved stereo frames; 0 at the end.
    virtual size_t Decode(int16_t* out, size_t frames) = 0;
    // A module's amplification as the music interface gives it (50 is as
    // made, 0 silent, 100 twice as loud); streams ignore it. Any thread.
    void SetAmplification(int value) { mAmplification.store(value, std::memory_order_relaxed); }

protected:
    std::atomic<int> mAmplification{50};
};

// An Ogg Vorbis file on disk; null with `error` when it cannot be read. Its
// headers are read here, the decoder is set up at the first seek or decode:
// a file changed in between is then refused, and the song is silence.
std::unique_ptr<MusicDecoder> OpenOggMusic(const std::string& path, std::string& error);
// A tracker module read through the archive-aware file calls.
std::unique_ptr<MusicDecoder> OpenModuleMusic(const std::string& path, std::string& error);
// A sound decoded whole.
std::unique_ptr<MusicDecoder> OpenPcmMusic(std::shared_ptr<const Platform::PcmBuffer> sound);

} // namespace Jorl
