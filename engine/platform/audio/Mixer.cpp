#include "engine/platform/audio/Mixer.h"

#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/audio/StreamBuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace Jorl::Platform {
namespace {

// The command word: bit 0 playing, the rest a generation that each command
// raises, so that the audio thread's "ended" never overwrites a newer
// command. Rewinds are counted apart: two commands between renders must not
// lose a rewind.
constexpr uint32_t kPlaying = 1;

uint64_t StepOf(uint32_t frequency)
{
    return (uint64_t(frequency) << 32) / uint64_t(AudioOutput::kRate);
}

template <bool k16>
inline float LoadSample(const uint8_t* data, size_t index)
{
    if constexpr (k16) {
        int16_t value;
        std::memcpy(&value, data + index * 2, 2);
        return float(value);
    } else {
        return float((int(data[index]) - 128) * 256);
    }
}

} // namespace

struct Mixer::Slot {
    // Set before `active` turns on and left alone until the voice is freed.
    const PcmBuffer* sound = nullptr;
    StreamBuffer* stream = nullptr;

    // What the owner sets and the audio thread reads.
    std::atomic<bool> active{false};
    std::atomic<uint32_t> control{0};
    std::atomic<uint32_t> rewinds{0};
    std::atomic<bool> looping{false};
    std::atomic<uint64_t> loopStart{0}; // the frame a loop goes back to
    std::atomic<float> gainLeft{1.0f};
    std::atomic<float> gainRight{1.0f};
    std::atomic<uint64_t> step{uint64_t(1) << 32}; // source frames per output frame, 32.32

    // The owner's settings, under the mixer's lock.
    int32_t volume = 0;
    int32_t pan = 0;
    float amplitude = 1.0f;
    uint32_t frequency = 0;

    // The audio thread's own.
    uint64_t position = 0; // 32.32 frames into a sound; the fraction only for a stream
    uint32_t seenRewinds = 0;
    float current[2] = {0, 0}; // a stream's two frames around the position
    float next[2] = {0, 0};
    bool streamEnding = false; // the stream gave its last frame
};

struct Mixer::Retired {
    int index;
    std::shared_ptr<const PcmBuffer> sound;
    std::shared_ptr<StreamBuffer> stream;
    uint64_t renders; // the render count when the voice was switched off
};

namespace {

// Linear interpolation between a frame and the next; the last frame of a
// sound that does not loop is held.
template <bool kStereo, bool k16>
bool MixSound(const PcmBuffer& sound, uint64_t& position, uint64_t step, bool looping, uint64_t loopStart,
              float gainLeft, float gainRight, float* mix, int frames)
{
    const uint8_t* data = sound.Bytes().data();
    const uint64_t count = sound.Frames();
    if (loopStart >= count)
        loopStart = 0;
    constexpr size_t kChannels = kStereo ? 2 : 1;
    uint64_t pos = position;
    for (int i = 0; i < frames; ++i) {
        uint64_t index = pos >> 32;
        if (index >= count) {
            if (!looping) {
                position = pos;
                return true;
            }
            index = loopStart + (index - loopStart) % (count - loopStart);
            pos = (index << 32) | (pos & 0xFFFFFFFFu);
        }
        uint64_t following = index + 1;
        if (following >= count)
            following = looping ? loopStart : index;
        const float fraction = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        const float l0 = LoadSample<k16>(data, size_t(index) * kChannels);
        const float l1 = LoadSample<k16>(data, size_t(following) * kChannels);
        const float left = l0 + (l1 - l0) * fraction;
        float right = left;
        if constexpr (kStereo) {
            const float r0 = LoadSample<k16>(data, size_t(index) * 2 + 1);
            const float r1 = LoadSample<k16>(data, size_t(following) * 2 + 1);
            right = r0 + (r1 - r0) * fraction;
        }
        mix[i * 2] += left * gainLeft;
        mix[i * 2 + 1] += right * gainRight;
        pos += step;
    }
    position = pos;
    return !looping && (pos >> 32) >= count;
}

} // namespace

Mixer::Mixer() : mSlots(std::make_unique<Slot[]>(kMaxVoices)), mSounds(kMaxVoices), mStreams(kMaxVoices)
{
    mFreeSlots.reserve(kMaxVoices);
    for (int i = kMaxVoices - 1; i >= 0; --i)
        mFreeSlots.push_back(i);
    mRetired.reserve(kMaxVoices);
}

Mixer::~Mixer() = default;

float Mixer::GainOf(int32_t hundredths)
{
    if (hundredths <= kSilentVolume)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    return float(std::pow(10.0, double(hundredths) / 2000.0));
}

Voice Mixer::CreateVoice(std::shared_ptr<const PcmBuffer> sound)
{
    if (!sound)
        return Voice();
    uint32_t rate = sound->Format().rate;
    int index = Allocate(std::move(sound), nullptr, rate);
    return index < 0 ? Voice() : Voice(shared_from_this(), index);
}

Voice Mixer::CreateVoice(std::shared_ptr<StreamBuffer> stream)
{
    if (!stream)
        return Voice();
    uint32_t rate = stream->Rate();
    int index = Allocate(nullptr, std::move(stream), rate);
    return index < 0 ? Voice() : Voice(shared_from_this(), index);
}

int Mixer::CountVoices() const
{
    std::lock_guard lock(mLock);
    return kMaxVoices - int(mFreeSlots.size()) - int(mRetired.size());
}

void Mixer::SetMasterGain(float gain)
{
    mMasterGain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

int Mixer::Allocate(std::shared_ptr<const PcmBuffer> sound, std::shared_ptr<StreamBuffer> stream, uint32_t rate)
{
    std::lock_guard lock(mLock);
    CollectRetired();
    // Every slot taken but some only wait for the render now running: that
    // render ends soon (it never waits for anything), so wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (mFreeSlots.empty() && !mRetired.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        CollectRetired();
    }
    if (mFreeSlots.empty())
        return -1;
    int index = mFreeSlots.back();
    mFreeSlots.pop_back();
    Slot& slot = mSlots[size_t(index)];
    // No render reads this slot: it is inactive and every render that saw
    // it active is over (CollectRetired).
    slot.sound = sound.get();
    slot.stream = stream.get();
    slot.control.store(0, std::memory_order_relaxed);
    slot.rewinds.store(0, std::memory_order_relaxed);
    slot.looping.store(false, std::memory_order_relaxed);
    slot.loopStart.store(0, std::memory_order_relaxed);
    slot.volume = 0;
    slot.pan = 0;
    slot.amplitude = 1.0f;
    slot.frequency = rate;
    slot.step.store(StepOf(rate), std::memory_order_relaxed);
    slot.seenRewinds = 0;
    ResetStream(slot);
    ApplyGains(slot);
    mSounds[size_t(index)] = std::move(sound);
    mStreams[size_t(index)] = std::move(stream);
    slot.active.store(true, std::memory_order_seq_cst);
    return index;
}

void Mixer::Free(int index)
{
    std::lock_guard lock(mLock);
    Slot& slot = mSlots[size_t(index)];
    slot.active.store(false, std::memory_order_seq_cst);
    // A render that began before this store may still read the slot: note
    // the count so the slot and its sound wait until that render is over.
    const uint64_t renders = mRenders.load(std::memory_order_seq_cst);
    mRetired.push_back(
        Retired{index, std::move(mSounds[size_t(index)]), std::move(mStreams[size_t(index)]), renders});
    CollectRetired();
}

void Mixer::CollectRetired()
{
    const uint64_t now = mRenders.load(std::memory_order_seq_cst);
    std::erase_if(mRetired, [&](Retired& retired) {
        // Even: no render was running when the voice went off, so none
        // can have seen it. Odd: that render is over once the count moved.
        bool safe = (retired.renders & 1) == 0 || now != retired.renders;
        if (safe) {
            mSlots[size_t(retired.index)].sound = nullptr;
            mSlots[size_t(retired.index)].stream = nullptr;
            mFreeSlots.push_back(retired.index);
        }
        return safe;
    });
}

void Mixer::ApplyGains(Slot& slot)
{
    // A pan lowers the side away from it, as the volume lowers both.
    int32_t left = slot.volume + (slot.pan > 0 ? -slot.pan : 0);
    int32_t right = slot.volume + (slot.pan < 0 ? slot.pan : 0);
    slot.gainLeft.store(GainOf(left) * slot.amplitude, std::memory_order_relaxed);
    slot.gainRight.store(GainOf(right) * slot.amplitude, std::memory_order_relaxed);
}

void Mixer::Command(Slot& slot, bool playing, bool rewind)
{
    if (rewind)
        slot.rewinds.fetch_add(1, std::memory_order_relaxed);
    uint32_t generation = (slot.control.load(std::memory_order_relaxed) >> 1) + 1;
    slot.control.store((generation << 1) | (playing ? kPlaying : 0), std::memory_order_release);
}

bool Mixer::MixVoice(Slot& slot, float* mix, int frames)
{
    const float gainLeft = slot.gainLeft.load(std::memory_order_relaxed);
    const float gainRight = slot.gainRight.load(std::memory_order_relaxed);
    const uint64_t step = slot.step.load(std::memory_order_relaxed);
    const bool looping = slot.looping.load(std::memory_order_relaxed);
    if (const PcmBuffer* sound = slot.sound) {
        const uint64_t loopStart = slot.loopStart.load(std::memory_order_relaxed);
        const bool stereo = sound->Format().channels == 2;
        const bool wide = sound->Format().bits == 16;
        if (stereo && wide)
            return MixSound<true, true>(*sound, slot.position, step, looping, loopStart, gainLeft, gainRight, mix,
                                           frames);
        if (stereo)
            return MixSound<true, false>(*sound, slot.position, step, looping, loopStart, gainLeft, gainRight, mix,
                                           frames);
        if (wide)
            return MixSound<false, true>(*sound, slot.position, step, looping, loopStart, gainLeft, gainRight, mix,
                                           frames);
        return MixSound<false, false>(*sound, slot.position, step, looping, loopStart, gainLeft, gainRight, mix,
                                           frames);
    }

    // A stream: frames are taken from the ring as the position passes them;
    // the reader runs two frames behind, so it always has one to blend to.
    StreamBuffer* stream = slot.stream;
    if (stream->IsRestarting()) {
        ResetStream(slot);
        return false;
    }
    uint64_t pos = slot.position;
    for (int i = 0; i < frames; ++i) {
        const float fraction = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        mix[i * 2] += (slot.current[0] + (slot.next[0] - slot.current[0]) * fraction) * gainLeft;
        mix[i * 2 + 1] += (slot.current[1] + (slot.next[1] - slot.current[1]) * fraction) * gainRight;
        pos += step;
        for (uint64_t advance = pos >> 32; advance > 0; --advance) {
            if (slot.streamEnding) {
                // The last frame has been heard.
                ResetStream(slot);
                return true;
            }
            int16_t left, right;
            StreamBuffer::ReadState state = stream->ReadFrame(left, right);
            slot.current[0] = slot.next[0];
            slot.current[1] = slot.next[1];
            slot.next[0] = float(left);
            slot.next[1] = float(right);
            slot.streamEnding = state == StreamBuffer::ReadState::Ended;
        }
        pos &= 0xFFFFFFFFu;
    }
    slot.position = pos;
    return false;
}

void Mixer::ResetStream(Slot& slot)
{
    slot.position = 0;
    slot.streamEnding = false;
    std::fill(std::begin(slot.current), std::end(slot.current), 0.0f);
    std::fill(std::begin(slot.next), std::end(slot.next), 0.0f);
}

void Mixer::Render(int16_t* out, int frames)
{
    mRenders.fetch_add(1, std::memory_order_seq_cst);
    const float master = mMasterGain.load(std::memory_order_relaxed);
    while (frames > 0) {
        const int count = std::min(frames, kChunk);
        float* mix = mMix.data();
        std::fill(mix, mix + count * 2, 0.0f);
        for (int i = 0; i < kMaxVoices; ++i) {
            Slot& slot = mSlots[size_t(i)];
            if (!slot.active.load(std::memory_order_seq_cst))
                continue;
            uint32_t control = slot.control.load(std::memory_order_acquire);
            const uint32_t rewinds = slot.rewinds.load(std::memory_order_relaxed);
            if (rewinds != slot.seenRewinds) {
                slot.seenRewinds = rewinds;
                if (slot.sound)
                    slot.position = 0;
            }
            if (!(control & kPlaying))
                continue;
            // Ended: stopped, unless the owner gave a new command meanwhile.
            if (MixVoice(slot, mix, count))
                slot.control.compare_exchange_strong(control, control & ~kPlaying, std::memory_order_acq_rel);
        }
        for (int j = 0; j < count * 2; ++j) {
            float value = std::clamp(mix[j] * master, -32768.0f, 32767.0f);
            out[j] = int16_t(std::lrint(value));
        }
        out += count * 2;
        frames -= count;
    }
    mRenders.fetch_add(1, std::memory_order_seq_cst);
}

// --- Voice ---

Voice::Voice(Voice&& other) noexcept : mMixer(std::move(other.mMixer)), mIndex(other.mIndex)
{
    other.mIndex = -1;
}

Voice& Voice::operator=(Voice&& other) noexcept
{
    if (this != &other) {
        Reset();
        mMixer = std::move(other.mMixer);
        mIndex = other.mIndex;
        other.mIndex = -1;
    }
    return *this;
}

void Voice::Reset()
{
    if (mMixer)
        mMixer->Free(mIndex);
    mMixer.reset();
    mIndex = -1;
}

Mixer::Slot& Voice::SlotRef() const { return mMixer->mSlots[size_t(mIndex)]; }

bool Voice::SetVolume(int32_t hundredths)
{
    if (!mMixer || hundredths > Mixer::kFullVolume || hundredths < Mixer::kSilentVolume)
        return false;
    std::lock_guard lock(mMixer->mLock);
    SlotRef().volume = hundredths;
    mMixer->ApplyGains(SlotRef());
    return true;
}

bool Voice::SetPan(int32_t pan)
{
    if (!mMixer || pan < Mixer::kPanLeft || pan > Mixer::kPanRight)
        return false;
    std::lock_guard lock(mMixer->mLock);
    SlotRef().pan = pan;
    mMixer->ApplyGains(SlotRef());
    return true;
}

void Voice::SetAmplitude(float amplitude)
{
    if (!mMixer)
        return;
    std::lock_guard lock(mMixer->mLock);
    SlotRef().amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    mMixer->ApplyGains(SlotRef());
}

bool Voice::SetFrequency(uint32_t hz)
{
    if (!mMixer || hz < PcmBuffer::kMinRate || hz > PcmBuffer::kMaxRate)
        return false;
    std::lock_guard lock(mMixer->mLock);
    SlotRef().frequency = hz;
    SlotRef().step.store(StepOf(hz), std::memory_order_relaxed);
    return true;
}

int32_t Voice::GetVolume() const
{
    if (!mMixer)
        return Mixer::kSilentVolume;
    std::lock_guard lock(mMixer->mLock);
    return SlotRef().volume;
}

int32_t Voice::GetPan() const
{
    if (!mMixer)
        return 0;
    std::lock_guard lock(mMixer->mLock);
    return SlotRef().pan;
}

float Voice::GetAmplitude() const
{
    if (!mMixer)
        return 0.0f;
    std::lock_guard lock(mMixer->mLock);
    return SlotRef().amplitude;
}

uint32_t Voice::GetFrequency() const
{
    if (!mMixer)
        return 0;
    std::lock_guard lock(mMixer->mLock);
    return SlotRef().frequency;
}

void Voice::Play(bool looping)
{
    if (!mMixer)
        return;
    std::lock_guard lock(mMixer->mLock);
    SlotRef().looping.store(looping, std::memory_order_relaxed);
    mMixer->Command(SlotRef(), true, true);
}

void Voice::Stop()
{
    if (!mMixer)
        return;
    std::lock_guard lock(mMixer->mLock);
    mMixer->Command(SlotRef(), false, true);
}

void Voice::Pause()
{
    if (!mMixer)
        return;
    std::lock_guard lock(mMixer->mLock);
    mMixer->Command(SlotRef(), false, false);
}

void Voice::Resume()
{
    if (!mMixer)
        return;
    std::lock_guard lock(mMixer->mLock);
    mMixer->Command(SlotRef(), true, false);
}

void Voice::SetLooping(bool looping)
{
    if (mMixer)
        SlotRef().looping.store(looping, std::memory_order_relaxed);
}

void Voice::SetLoopStart(uint64_t frame)
{
    if (mMixer)
        SlotRef().loopStart.store(frame, std::memory_order_relaxed);
}

bool Voice::IsLooping() const { return mMixer && SlotRef().looping.load(std::memory_order_relaxed); }

bool Voice::IsPlaying() const
{
    return mMixer && !mMixer->IsOutputLost() && (SlotRef().control.load(std::memory_order_acquire) & kPlaying) != 0;
}

} // namespace Jorl::Platform
