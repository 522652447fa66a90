#pragma once
// Sound that a producer thread decodes while it plays: 16-bit stereo frames
// in a ring that one mixer voice reads on the audio thread. Nothing here
// blocks or allocates after construction.
//
// Restarts are counted in epochs. The owner asks for one (a new start
// frame); the producer serves it by seeking its decoder and opening the
// epoch at its write position; the reader, on seeing the new epoch, drops
// whatever was buffered before it. Between the request and its service the
// stream is silent, so no stale sound plays after a restart.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Jorl::Platform {

class StreamBuffer {
public:
    // `capacityFrames` is rounded up to a power of two.
    StreamBuffer(uint32_t rate, size_t capacityFrames);

    uint32_t Rate() const { return mRate; }
    size_t Capacity() const { return mCapacity; }

    // --- Owner ---
    // Asks for the sound from `frame` on. Until the producer has served it,
    // the stream gives silence.
    void RequestRestart(uint64_t frame);
    // Whether the producer starts over at the end (read by the producer).
    void SetLooping(bool looping) { mLooping.store(looping, std::memory_order_relaxed); }
    bool IsLooping() const { return mLooping.load(std::memory_order_relaxed); }
    // A restart was ever asked for.
    bool HasStarted() const { return mRequested.load(std::memory_order_acquire) != 0; }

    // --- Producer ---
    // A restart waiting to be served: its epoch and start frame.
    bool PendingRestart(uint32_t& epoch, uint64_t& frame) const;
    // Opens the epoch at the current write position (after seeking).
    void BeginEpoch(uint32_t epoch);
    // Frames that fit now.
    size_t FreeFrames() const;
    // Appends up to `count` interleaved stereo frames; answers how many fit.
    size_t Write(const int16_t* frames, size_t count);
    // The current epoch has no more frames.
    void MarkEnded();
    // The current epoch was served and has not ended (worth decoding for).
    bool WantsData() const;
    // Frames will be wanted without a new request: a restart waits, or the
    // current epoch was served and has not ended.
    bool IsLive() const;
    // Frames written and not yet read.
    size_t BufferedFrames() const { return mCapacity - FreeFrames(); }

    // --- Reader (the mixer) ---
    enum class ReadState { Silent, Frame, Ended };
    // A restart was asked for and not yet served.
    bool IsRestarting() const
    {
        return mPublished.load(std::memory_order_acquire) != mRequested.load(std::memory_order_acquire);
    }
    // The next frame, silence while a restart waits or the producer lags,
    // or the end of the epoch once everything of it was read.
    ReadState ReadFrame(int16_t& left, int16_t& right);

private:
    const uint32_t mRate;
    size_t mCapacity = 0;
    size_t mMask = 0;
    std::unique_ptr<int16_t[]> mFrames;

    std::atomic<bool> mLooping{false};
    std::atomic<uint32_t> mRequested{0};   // owner
    std::atomic<uint64_t> mRequestFrame{0}; // owner
    std::atomic<uint32_t> mPublished{0};   // producer
    std::atomic<uint64_t> mEpochStart{0};  // producer
    std::atomic<uint32_t> mEndedEpoch{0};  // producer
    std::atomic<uint64_t> mWrite{0};       // producer
    std::atomic<uint64_t> mRead{0};        // reader
    uint32_t mSeenEpoch = 0;               // reader's own
};

} // namespace Jorl::Platform
