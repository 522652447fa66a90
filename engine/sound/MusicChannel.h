#pragma once
// One song of a music interface on the mixer: a stream voice fed by the
// streaming worker from a decoder, or a voice over a whole decoded sound.
// It answers as a music library's channel does: stopped, playing or paused.
#include "engine/platform/audio/Mixer.h"

#include <cstdint>
#include <memory>

namespace Jorl {

namespace Platform {
class AudioDevice;
class PcmBuffer;
class StreamBuffer;
}
class MusicDecoder;
class MusicStreamer;

// The shared device and the streaming worker a music interface plays
// through; both empty when the program has no sound device. Songs must go
// before it.
struct MusicOutput {
    MusicOutput();
    ~MusicOutput();
    std::shared_ptr<Platform::AudioDevice> device;
    std::unique_ptr<MusicStreamer> streamer;
};

// A song's volume and its fade, stepped once per update.
struct SongVolume {
    double volume = 0.0;
    double fadeStep = 0.0; // added at every step while not 0
    double volumeLimit = 1.0;
    bool stopWhenFaded = false;

    // One update: moves the volume by the step, ending the fade at the
    // limit or below 0. True when the song is to stop now (faded out with
    // the stop flag).
    bool Step();
};

class MusicChannel {
public:
    enum Activity { kStopped = 0, kPlaying = 1, kPaused = 3 };

    // Null when the mixer has no voice left.
    static std::unique_ptr<MusicChannel> ForStream(Platform::AudioDevice& device, MusicStreamer& streamer,
                                                   std::unique_ptr<MusicDecoder> decoder, bool module);
    // A whole sound that plays from its start and, looping, repeats from
    // `loopStart` (a frame) to its end.
    static std::unique_ptr<MusicChannel> ForSample(Platform::AudioDevice& device,
                                                   std::shared_ptr<const Platform::PcmBuffer> sound,
                                                   uint64_t loopStart = 0);
    ~MusicChannel();
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    bool IsModule() const { return mModule; }
    bool IsStream() const { return mStream != nullptr; }
    // Bytes per frame of the stream as its file holds it (16-bit samples).
    int FileBytesPerFrame() const { return mFileChannels * 2; }

    // Plays from a position: a frame of a stream or an order of a module
    // (a whole sound always plays from its start).
    void Start(uint64_t position, bool looping);
    // Plays on from where it stopped (from the start if it never played).
    void Continue();
    // Stops where it is; Continue goes on from there.
    void Stop();
    void Pause();
    void SetLooping(bool looping);
    bool IsLooping() const;
    Activity GetActivity() const;
    bool IsPlaying() const { return GetActivity() == kPlaying; }
    // A linear volume, 0 to 1.
    void SetAmplitude(double amplitude);
    float GetAmplitude() const { return mVoice.GetAmplitude(); }
    // A module's amplification (50 as made).
    void SetAmplification(int value);

private:
    MusicChannel() = default;

    Platform::Voice mVoice;
    std::shared_ptr<Platform::StreamBuffer> mStream;
    std::shared_ptr<MusicDecoder> mDecoder;
    MusicStreamer* mStreamer = nullptr;
    bool mModule = false;
    int mFileChannels = 2;
    bool mPaused = false;
};

} // namespace Jorl
