#pragma once
// The worker that decodes the songs while they play: it serves each
// stream's restarts by seeking its decoder, keeps its ring filled, starts
// over at the end of a looping stream and marks the end of one that does
// not loop. It wakes every 10 ms, or at once when asked.
#include "engine/platform/system/Threads.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Jorl {

namespace Platform {
class StreamBuffer;
}
class MusicDecoder;

class MusicStreamer {
public:
    MusicStreamer();
    // Stops and joins the worker.
    ~MusicStreamer();
    MusicStreamer(const MusicStreamer&) = delete;
    MusicStreamer& operator=(const MusicStreamer&) = delete;

    void Add(std::shared_ptr<Platform::StreamBuffer> stream, std::shared_ptr<MusicDecoder> decoder);
    void Remove(const Platform::StreamBuffer* stream);
    // A stream asked for a restart: serve it now rather than at the next tick.
    void Wake();

private:
    struct Entry {
        std::shared_ptr<Platform::StreamBuffer> stream;
        std::shared_ptr<MusicDecoder> decoder;
    };

    void Run();
    static void Serve(Entry& entry);

    std::mutex mLock;
    std::condition_variable mWake;
    std::vector<Entry> mEntries;
    bool mStop = false;
    bool mWoken = false;
    Platform::Thread mThread;
};

} // namespace Jorl
