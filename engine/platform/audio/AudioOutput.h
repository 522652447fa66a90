#pragma once
// Where mixed sound goes. An output pulls 16-bit stereo frames at 44100 Hz
// from its source on a thread of its own (the audio callback) or, for the
// null output, whenever a test asks.
#include <cstdint>

namespace Jorl::Platform {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` interleaved stereo frames. Runs on the audio thread: it
    // must not block on a lock another thread may hold, nor allocate.
    virtual void Render(int16_t* out, int frames) = 0;
    // The output will pull no more frames (its device went away while
    // open). Any thread.
    virtual void OutputLost() {}
};

class AudioOutput {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    // Once destroyed, the output calls its source no more.
    virtual ~AudioOutput() = default;
};

} // namespace Jorl::Platform
