/*
 * Pairs each stream with its decoder in mEntries under mLock, and every pass copies that list so
 * decoding runs without holding the lock. The worker thread sleeps on mWake until Wake or the
 * destructor sets a flag, or until the wait that NextWait worked out runs out. Without a thread,
 * Wake and Pump call ServeAll directly. mServing lets only one pass run at a time, whoever calls
 * it.
 */
#include "engine/sound/MusicStreamer.h"

#include "engine/platform/audio/StreamBuffer.h"
#include "engine/sound/MusicDecoders.h"

#include <algorithm>
#include <chrono>

namespace Jorl {

MusicStreamer::MusicStreamer()
{
    // If the thread cannot start, this is set before any Add can happen, so Wake and Pump serve
    // inline from then on; it never changes afterwards.
    if (!mThread.Start("music", [this] { Run(); }))
        mServedByCallers = true;
}

MusicStreamer::~MusicStreamer()
{
    {
        std::lock_guard lock(mLock);
        // Set under the lock so Run's predicate, checked under the same lock, cannot miss it
        // between its check and its wait.
        mStop = true;
    }
    mWake.notify_all();
    // A worker in the middle of a pass finishes it, then finds mStop already true at its next wait
    // and returns.
    mThread.Join();
}

void MusicStreamer::Add(std::shared_ptr<Platform::StreamBuffer> stream, std::shared_ptr<MusicDecoder> decoder)
{
    {
        std::lock_guard lock(mLock);
        mEntries.push_back(Entry{std::move(stream), std::move(decoder)});
    }
    // The new stream is filled now rather than after the worker's current sleep; without a worker
    // it is filled on this thread.
    Wake();
}

void MusicStreamer::Remove(const Platform::StreamBuffer* stream)
{
    std::lock_guard lock(mLock);
    // A pass already under way still holds its own copy of the entry and keeps serving it until
    // that pass ends.
    std::erase_if(mEntries, [stream](const Entry& entry) { return entry.stream.get() == stream; });
}

void MusicStreamer::Wake()
{
    if (mServedByCallers) {
        ServeAll();
        return;
    }
    {
        std::lock_guard lock(mLock);
        // The flag, not just the notify, carries the request: a notify sent while the worker is
        // serving would otherwise be lost.
        mWoken = true;
    }
    mWake.notify_all();
}

void MusicStreamer::Pump()
{
    if (mServedByCallers)
        ServeAll();
}

void MusicStreamer::Run()
{
    // Zero means waiting with no timeout, so the first wait lasts until something is added or the
    // streamer stops.
    std::chrono::milliseconds wait(0);
    for (;;) {
        {
            std::unique_lock lock(mLock);
            const auto asked = [this] { return mStop || mWoken; };
            if (wait.count() > 0)
                mWake.wait_for(lock, wait, asked);
            else
                mWake.wait(lock, asked);
            if (mStop)
                return;
            // Cleared before serving, so a Wake arriving during the pass sets it again and causes
            // one more pass right away.
            mWoken = false;
        }
        wait = ServeAll();
    }
}

std::chrono::milliseconds MusicStreamer::ServeAll()
{
    // Held across the whole pass so two passes never decode into the same streams at once.
    std::lock_guard serving(mServing);
    std::vector<Entry> entries;
    {
        // Served outside the lock: a removed stream stays alive in this
        // copy until its turn is over.
        std::lock_guard lock(mLock);
        entries = mEntries;
    }
    for (Entry& entry : entries)
        Serve(entry);
    return NextWait(entries);
}

std::chrono::milliseconds MusicStreamer::NextWait(const std::vector<Entry>& entries)
{
    // An eighth of what the emptiest ring still holds: the voice
    // (or a test pulling faster than real time) cannot empty it meanwhile.
    constexpr std::chrono::milliseconds kShortest(10), kLongest(50);
    std::chrono::milliseconds wait(0);
    for (const Entry& entry : entries) {
        const Platform::StreamBuffer& stream = *entry.stream;
        // If no stream is live the result stays zero and the worker sleeps until asked.
        if (!stream.IsLive())
            continue;
        const size_t rate = std::max<uint32_t>(stream.Rate(), 1);
        // Example: at 44100 Hz, 22050 buffered frames hold 500 ms; 500 / 8 = 62 is clamped to 50
        // ms. 2205 frames hold 50 ms; 6 is raised to 10 ms.
        const auto held = std::chrono::milliseconds(stream.BufferedFrames() * 1000 / rate);
        const auto mine = std::clamp(held / 8, kShortest, kLongest);
        // The shortest wait over the live streams wins, so the emptiest ring decides.
        wait = wait.count() == 0 ? mine : std::min(wait, mine);
    }
    return wait;
}

void MusicStreamer::Serve(Entry& entry)
{
    Platform::StreamBuffer& stream = *entry.stream;
    uint32_t epoch;
    uint64_t position;
    // A restart comes first: the decoder seeks to the asked position and the stream begins the new
    // epoch before any frames are written.
    if (stream.PendingRestart(epoch, position)) {
        entry.decoder->Seek(position);
        stream.BeginEpoch(epoch);
    }
    // Room for 4096 stereo frames, the most one Decode call is asked for.
    int16_t frames[4096 * 2];
    bool restarted = false;
    while (stream.WantsData()) {
        const size_t want = std::min<size_t>(stream.FreeFrames(), 4096);
        size_t got = entry.decoder->Decode(frames, want);
        if (got == 0) {
            // At the end: a looping song starts over (once per pass, so a
            // song that gives nothing cannot spin here).
            if (!stream.IsLooping() || restarted) {
                // A looping stream whose decoder gives nothing even right after a seek to 0
                // returns without being marked ended, and is tried again at the next pass.
                if (!stream.IsLooping())
                    stream.MarkEnded();
                return;
            }
            entry.decoder->Seek(0);
            restarted = true;
            continue;
        }
        // Reset after any data, so each end of a looping song gets its own restart.
        restarted = false;
        stream.Write(frames, got);
    }
}

} // namespace Jorl
