/*
 * Builds music channels on the mixer: either a stream voice filled ahead of time by the streaming
 * worker from a decoder, or a voice over a whole sound. It also holds the shared device and
 * worker, and the per-update fade arithmetic.
 */
#include "engine/sound/MusicChannel.h"

#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/audio/StreamBuffer.h"
#include "engine/sound/MusicDecoders.h"
#include "engine/sound/MusicStreamer.h"
#include "engine/sound/SoundHost.h"

namespace Jorl {

MusicOutput::MusicOutput()
{
    if (Platform::AudioSystem* audio = GetHostAudioSystem())
        device = audio->OpenDevice();
    // The worker only exists when there is a device, so the two are both set or both empty.
    if (device)
        streamer = std::make_unique<MusicStreamer>();
}

MusicOutput::~MusicOutput()
{
    // The worker is released before the device it feeds.
    streamer.reset();
    device.reset();
}

bool SongVolume::Step()
{
    volume += fadeStep;
    // For example, volume 0.9 with step 0.25 reaches 1.15, which is held at the limit 1.0, and the
    // fade ends.
    if (volume > volumeLimit) {
        volume = volumeLimit;
        fadeStep = 0.0;
    } else if (volume < 0.0) {
        volume = 0.0;
        fadeStep = 0.0;
        return stopWhenFaded;
    }
    return false;
}

std::unique_ptr<MusicChannel> MusicChannel::ForStream(Platform::AudioDevice& device, MusicStreamer& streamer,
                                                      std::unique_ptr<MusicDecoder> decoder, bool module)
{
    if (!decoder)
        return nullptr;
    std::unique_ptr<MusicChannel> channel(new MusicChannel());
    // Half a second ahead of the voice.
    channel->mStream = std::make_shared<Platform::StreamBuffer>(decoder->Rate(), decoder->Rate() / 2);
    channel->mVoice = device.GetMixer().CreateVoice(channel->mStream);
    if (!channel->mVoice)
        return nullptr;
    channel->mModule = module;
    channel->mFileChannels = decoder->FileChannels();
    channel->mDecoder = std::move(decoder);
    channel->mStreamer = &streamer;
    // The stream is only registered once its voice exists, so the destructor removes only what was
    // added.
    streamer.Add(channel->mStream, channel->mDecoder);
    return channel;
}

std::unique_ptr<MusicChannel> MusicChannel::ForSample(Platform::AudioDevice& device,
                                                      std::shared_ptr<const Platform::PcmBuffer> sound,
                                                      uint64_t loopStart)
{
    if (!sound)
        return nullptr;
    std::unique_ptr<MusicChannel> channel(new MusicChannel());
    // Read before the sound is moved into the voice.
    channel->mFileChannels = sound->Format().channels;
    channel->mVoice = device.GetMixer().CreateVoice(std::move(sound));
    if (!channel->mVoice)
        return nullptr;
    channel->mVoice.SetLoopStart(loopStart);
    return channel;
}

MusicChannel::~MusicChannel()
{
    // The voice goes before the stream is taken off the worker.
    mVoice.Reset();
    if (mStreamer && mStream)
        mStreamer->Remove(mStream.get());
}

void MusicChannel::Start(uint64_t position, bool looping)
{
    mPaused = false;
    if (!mStream) {
        mVoice.Play(looping);
        return;
    }
    mStream->SetLooping(looping);
    // The worker refills the buffer from the new position; Wake makes it start before the voice
    // drains the buffer.
    mStream->RequestRestart(position);
    mVoice.Resume();
    mStreamer->Wake();
}

void MusicChannel::Continue()
{
    mPaused = false;
    // A stream that was never started has no data yet, so it begins from the start with its
    // current loop flag.
    if (mStream && !mStream->HasStarted()) {
        Start(0, mStream->IsLooping());
        return;
    }
    mVoice.Resume();
}

void MusicChannel::Stop()
{
    // Cleared so that GetActivity reports stopped and not paused.
    mPaused = false;
    mVoice.Pause();
}

void MusicChannel::Pause()
{
    // Only a playing channel can become paused, so pausing a stopped one leaves it stopped.
    if (!mVoice.IsPlaying())
        return;
    mVoice.Pause();
    mPaused = true;
}

void MusicChannel::SetLooping(bool looping)
{
    if (mStream)
        mStream->SetLooping(looping);
    else
        mVoice.SetLooping(looping);
}

bool MusicChannel::IsLooping() const { return mStream ? mStream->IsLooping() : mVoice.IsLooping(); }

MusicChannel::Activity MusicChannel::GetActivity() const
{
    if (mVoice.IsPlaying())
        return kPlaying;
    return mPaused ? kPaused : kStopped;
}

void MusicChannel::SetAmplitude(double amplitude) { mVoice.SetAmplitude(float(amplitude)); }

void MusicChannel::SetAmplification(int value)
{
    // A whole sample has no decoder, so the call does nothing for it.
    if (mDecoder)
        mDecoder->SetAmplification(value);
}

} // namespace Jorl
