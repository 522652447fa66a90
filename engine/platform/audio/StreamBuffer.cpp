/*
 * Holds a single-producer, single-reader ring of stereo frames indexed by ever-growing read and
 * write counters, plus epoch counters for restarts. The owner raises the requested epoch. The
 * producer sees it through PendingRestart, seeks, and calls BeginEpoch before writing. The reader
 * stays silent until the published epoch matches the request, then skips to the epoch's start.
 * Release and acquire pairs on the counters make frames and epoch data visible across threads.
 */
#include "engine/platform/audio/StreamBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Jorl::Platform {

StreamBuffer::StreamBuffer(uint32_t rate, size_t capacityFrames) : mRate(rate)
{
    // The capacity is a power of two, at least 64, so the mask turns a counter into an index; for
    // example, 1000 rounds up to 1024 with mask 1023.
    mCapacity = std::bit_ceil(std::max<size_t>(capacityFrames, 64));
    mMask = mCapacity - 1;
    // Left as it comes: a frame is read only after it was written, and a
    // ring never written (a song loaded but not played) costs no pages.
    mFrames = std::make_unique_for_overwrite<int16_t[]>(mCapacity * 2);
}

void StreamBuffer::RequestRestart(uint64_t frame)
{
    // The frame is stored before the release of the new epoch, so a producer that acquires that
    // epoch also sees its frame.
    mRequestFrame.store(frame, std::memory_order_relaxed);
    uint32_t next = mRequested.load(std::memory_order_relaxed) + 1;
    if (next == 0)
        next = 1; // 0 means never started
    mRequested.store(next, std::memory_order_release);
}

bool StreamBuffer::PendingRestart(uint32_t& epoch, uint64_t& frame) const
{
    epoch = mRequested.load(std::memory_order_acquire);
    frame = mRequestFrame.load(std::memory_order_relaxed);
    // A restart is pending while the requested epoch differs from the one last published.
    return epoch != mPublished.load(std::memory_order_relaxed);
}

void StreamBuffer::BeginEpoch(uint32_t epoch)
{
    // The reader jumps to this position the first time it sees the epoch, dropping frames buffered
    // earlier; the release on mPublished makes the position visible first.
    mEpochStart.store(mWrite.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mPublished.store(epoch, std::memory_order_release);
}

size_t StreamBuffer::FreeFrames() const
{
    uint64_t used = mWrite.load(std::memory_order_relaxed) - mRead.load(std::memory_order_acquire);
    // The counters only grow, so their difference is the unread count even after the ring wraps;
    // the acquire on mRead makes sure the reader has finished with a slot before it is reused.
    return used >= mCapacity ? 0 : size_t(mCapacity - used);
}

size_t StreamBuffer::Write(const int16_t* frames, size_t count)
{
    // Writes are clipped to free space, so unread frames are never overwritten; the release store
    // of mWrite publishes the samples.
    count = std::min(count, FreeFrames());
    uint64_t write = mWrite.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        size_t at = size_t((write + i) & mMask) * 2;
        mFrames[at] = frames[i * 2];
        mFrames[at + 1] = frames[i * 2 + 1];
    }
    mWrite.store(write + count, std::memory_order_release);
    return count;
}

void StreamBuffer::MarkEnded()
{
    // Marks only the currently published epoch; a later BeginEpoch makes the mark stale.
    mEndedEpoch.store(mPublished.load(std::memory_order_relaxed), std::memory_order_release);
}

bool StreamBuffer::WantsData() const
{
    uint32_t published = mPublished.load(std::memory_order_relaxed);
    // There is nothing to decode before the first served epoch, after its end, or while the ring
    // is full.
    return published != 0 && mEndedEpoch.load(std::memory_order_relaxed) != published && FreeFrames() > 0;
}

bool StreamBuffer::IsLive() const
{
    const uint32_t published = mPublished.load(std::memory_order_relaxed);
    // A request not yet served counts as live even when the previous epoch had ended.
    if (mRequested.load(std::memory_order_acquire) != published)
        return true;
    return published != 0 && mEndedEpoch.load(std::memory_order_relaxed) != published;
}

StreamBuffer::ReadState StreamBuffer::ReadFrame(int16_t& left, int16_t& right)
{
    left = right = 0;
    uint32_t published = mPublished.load(std::memory_order_acquire);
    // Silent before any start and while a request waits, so frames from before a restart never
    // play.
    if (published == 0 || published != mRequested.load(std::memory_order_acquire))
        return ReadState::Silent;
    uint64_t read = mRead.load(std::memory_order_relaxed);
    if (published != mSeenEpoch) {
        // Everything before the epoch's start belongs to the sound before
        // the restart.
        mSeenEpoch = published;
        // The max keeps the read counter from moving backwards.
        read = std::max(read, mEpochStart.load(std::memory_order_relaxed));
        mRead.store(read, std::memory_order_release);
    }
    if (read == mWrite.load(std::memory_order_acquire)) {
        // The end is known only after the last write: look at it first,
        // then make sure nothing came in between.
        bool ended = mEndedEpoch.load(std::memory_order_acquire) == published;
        if (ended && read == mWrite.load(std::memory_order_acquire))
            return ReadState::Ended;
        return ReadState::Silent;
    }
    size_t at = size_t(read & mMask) * 2;
    left = mFrames[at];
    right = mFrames[at + 1];
    // The release lets the producer count this slot as free only after both samples were copied
    // out.
    mRead.store(read + 1, std::memory_order_release);
    return ReadState::Frame;
}

} // namespace Jorl::Platform
