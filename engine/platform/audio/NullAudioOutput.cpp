/*
 * Pulls mixed frames into a zero-filled vector; a count of zero or less returns it empty.
 */
#include "engine/platform/audio/NullAudioOutput.h"

namespace Jorl::Platform {

std::vector<int16_t> NullAudioOutput::Pull(int frames)
{
    std::vector<int16_t> out(std::size_t(frames > 0 ? frames : 0) * kChannels);
    if (frames > 0)
        mSource.Render(out.data(), frames);
    return out;
}

} // namespace Jorl::Platform
