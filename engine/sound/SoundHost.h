#pragma once
// What the sound manager and the music interfaces ask of the application:
// the window system's sound side (which opens the output device), and an
// end to the program when a sound error leaves it nothing else. The
// application base implements this and registers itself while it exists;
// without one there is no sound device, and a fatal error writes its text
// to standard error and ends the process with a failure code.
#include <string>

namespace Jorl {

namespace Platform {
class AudioSystem;
}

class SoundHost {
public:
    virtual ~SoundHost() = default;
    // Null when the program has no sound at all.
    virtual Platform::AudioSystem* GetAudioSystem() = 0;
    // Shows the text (a box with no owner and an OK button) and ends the
    // process with a failure exit code. Does not return.
    virtual void ExitOnSoundError(const std::wstring& text, const std::wstring& caption) = 0;
};

void SetSoundHost(SoundHost* host);
SoundHost* GetSoundHost();

// The registered host's audio system, or null.
Platform::AudioSystem* GetHostAudioSystem();
// Through the registered host, or without one to standard error; either way
// the process ends with a failure code.
[[noreturn]] void ExitOnSoundError(const std::wstring& text, const std::wstring& caption);

} // namespace Jorl
