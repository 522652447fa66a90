#pragma once
// Our own mixer: voices over shared whole sounds (PcmBuffer) or streams
// (StreamBuffer), each with a volume and a pan in hundredths of a decibel, a
// linear amplitude, a frequency, a loop flag, play from the start, stop,
// pause and status; mixed in float at 44100 Hz into 16-bit stereo with a
// clamp at the end.
//
// Threads: the audio thread only runs Render. It takes no lock and never
// allocates: every voice setting it reads is an atomic, and a voice's sound
// is handed back for freeing only once no render can still be reading it
// (renders are counted; a freed voice waits until the render that might
// have seen it is over). Every other call may come from any other thread;
// they are serialised among themselves by a lock the audio thread never
// takes. Making a voice while every free slot still waits for the render
// now running waits for that render to end.
#include "engine/platform/audio/AudioOutput.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Jorl::Platform {

class PcmBuffer;
class StreamBuffer;
class Voice;

class Mixer final : public AudioSource, public std::enable_shared_from_this<Mixer> {
public:
    static constexpr int kMaxVoices = 256;
    // Hundredths of a decibel: full and silent.
    static constexpr int32_t kFullVolume = 0;
    static constexpr int32_t kSilentVolume = -10000;
    static constexpr int32_t kPanLeft = -10000;
    static constexpr int32_t kPanRight = 10000;

    // Made through std::make_shared: voices keep their mixer alive.
    Mixer();
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A new voice, stopped, at full volume, centred, at the sound's own
    // rate; an empty voice when all are taken.
    Voice CreateVoice(std::shared_ptr<const PcmBuffer> sound);
    Voice CreateVoice(std::shared_ptr<StreamBuffer> stream);
    int CountVoices() const;

    // The system volume over everything, 0 to 1.
    void SetMasterGain(float gain);
    float GetMasterGain() const { return mMasterGain.load(std::memory_order_relaxed); }

    void Render(int16_t* out, int frames) override;
    // From then on no voice plays: every voice reads as ended, as it would
    // with no device at all, so nobody waits for a sound that cannot end.
    void OutputLost() override { mOutputLost.store(true, std::memory_order_release); }
    bool IsOutputLost() const { return mOutputLost.load(std::memory_order_acquire); }

    // Linear gain of an attenuation in hundredths of a decibel (0 at -10000
    // and below).
    static float GainOf(int32_t hundredths);

private:
    friend class Voice;
    struct Slot;
    struct Retired;

    int Allocate(std::shared_ptr<const PcmBuffer> sound, std::shared_ptr<StreamBuffer> stream, uint32_t rate);
    void Free(int index);
    void CollectRetired();
    void ApplyGains(Slot& slot);
    // A new command word: playing or not, rewinding or not.
    void Command(Slot& slot, bool playing, bool rewind);
    // Mixes one voice into `mix`; true when a sound that does not loop has
    // ended.
    bool MixVoice(Slot& slot, float* mix, int frames);
    static void ResetStream(Slot& slot);

    static constexpr int kChunk = 512;

    mutable std::mutex mLock; // never taken by Render
    std::unique_ptr<Slot[]> mSlots;
    // Each used slot's shared owners, then the freed ones waiting for the
    // renders that may still read them.
    std::vector<std::shared_ptr<const PcmBuffer>> mSounds;
    std::vector<std::shared_ptr<StreamBuffer>> mStreams;
    std::vector<int> mFreeSlots;
    std::vector<Retired> mRetired;
    std::atomic<uint64_t> mRenders{0}; // odd while a render runs
    std::atomic<float> mMasterGain{1.0f};
    std::atomic<bool> mOutputLost{false};
    std::array<float, kChunk * 2> mMix{};
};

// One voice of a mixer; destroying it frees the voice (the sound it played
// stays alive until no render reads it any more). Calls on one voice come
// from one thread at a time.
class Voice {
public:
    Voice() = default;
    ~Voice() { Reset(); }
    Voice(Voice&& other) noexcept;
    Voice& operator=(Voice&& other) noexcept;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    explicit operator bool() const { return mMixer != nullptr; }
    void Reset();

    // False, and the setting unchanged, outside -10000 to 0.
    bool SetVolume(int32_t hundredths);
    // -10000 (left only) to 10000 (right only): the other side is lowered
    // by that many hundredths of a decibel. False, and unchanged, outside.
    bool SetPan(int32_t pan);
    // A linear factor on top of the volume, 0 to 1 (music fades).
    void SetAmplitude(float amplitude);
    // False, and unchanged, outside 100 to 200000 Hz.
    bool SetFrequency(uint32_t hz);
    int32_t GetVolume() const;
    int32_t GetPan() const;
    float GetAmplitude() const;
    uint32_t GetFrequency() const;

    // Plays from the start (a stream's start is its owner's restart).
    void Play(bool looping);
    // Stops and rewinds.
    void Stop();
    // Stops where it is; Resume goes on from there.
    void Pause();
    void Resume();
    void SetLooping(bool looping);
    // Where a loop of a whole sound starts again (frame 0 unless set).
    void SetLoopStart(uint64_t frame);
    bool IsLooping() const;
    bool IsPlaying() const;

private:
    friend class Mixer;
    Voice(std::shared_ptr<Mixer> mixer, int index) : mMixer(std::move(mixer)), mIndex(index) {}
    Mixer::Slot& SlotRef() const;

    std::shared_ptr<Mixer> mMixer;
    int mIndex = -1;
};

} // namespace Jorl::Platform
