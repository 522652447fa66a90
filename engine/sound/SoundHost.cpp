/*
 * Hands the sound code the application registered as its SoundHost, through one process-wide
 * atomic pointer. Callers ask for the audio system or a fatal error through this pointer, and fall
 * back to no device or to standard error when it is null.
 */
#include "engine/sound/SoundHost.h"

#include "engine/util/StringUtil.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Jorl {
namespace {

// Atomic so that a sound thread may read the host while the application sets or clears it.
std::atomic<SoundHost*> gSoundHost{nullptr};

} // namespace

void SetSoundHost(SoundHost* host) { gSoundHost.store(host); }

SoundHost* GetSoundHost() { return gSoundHost.load(); }

Platform::AudioSystem* GetHostAudioSystem()
{
    SoundHost* host = GetSoundHost();
    return host ? host->GetAudioSystem() : nullptr;
}

void ExitOnSoundError(const std::wstring& text, const std::wstring& caption)
{
    if (SoundHost* host = GetSoundHost())
        host->ExitOnSoundError(text, caption);
    // Reached without a host, or if the host's handler returns; the wide texts are narrowed for
    // the C stream.
    std::fprintf(stderr, "%s: %s\n", WStringToString(caption).c_str(), WStringToString(text).c_str());
    // _Exit skips atexit handlers and buffer flushing, so every open C stream is flushed here
    // first.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace Jorl
