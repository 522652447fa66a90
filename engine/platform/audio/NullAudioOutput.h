#pragma once
// The output without a sound card: nothing plays by itself; whoever holds it
// pulls the frames the mixer would have played, so tests compare samples.
#include "engine/platform/audio/AudioOutput.h"

#include <cstddef>
#include <vector>

namespace Jorl::Platform {

class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(AudioSource& source) : mSource(source) {}

    // The next `frames` interleaved stereo frames.
    std::vector<int16_t> Pull(int frames);
    void Pull(int16_t* out, int frames) { mSource.Render(out, frames); }

private:
    AudioSource& mSource;
};

} // namespace Jorl::Platform
