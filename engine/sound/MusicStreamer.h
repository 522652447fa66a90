#pragma once
// The worker that decodes the songs while they play: it serves each
// stream's restarts by seeking its decoder, keeps its ring filled, starts
// over at the end of a looping stream and marks the end of one that does
// not loop. While a stream plays it wakes often enough that the ring never
// runs dry (every 10 to 50 ms, by how much is buffered); while none does it
// sleeps until asked, which every start does. When the system gives no
// thread for it, the streams are served on the callers' threads instead: at
// each start and at each update of the music interface (Pump).
#include "engine/platform/system/Threads.h"

#include <chrono>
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
    // Serves the streams here when no worker runs; nothing otherwise.
    void Pump();

private:
    struct Entry {
        std::shared_ptr<Platform::StreamBuffer> stream;
        std::shared_ptr<MusicDecoder> decoder;
    };

    void Run();
    // Serves every stream once; answers how long they can wait for more.
    std::chrono::milliseconds ServeAll();
    static void Serve(Entry& entry);
    // How long the worker may sleep after serving these; zero when no
    // stream needs it before a new request.
    static std::chrono::milliseconds NextWait(const std::vector<Entry>& entries);

    std::mutex mLock;
    std::condition_variable mWake;
    std::vector<Entry> mEntries;
    bool mStop = false;
    bool mWoken = false;
    // One server at a time: the worker, or the callers without it.
    std::mutex mServing;
    Platform::Thread mThread;
    bool mServedByCallers = false; // set once, as it is made
};

} // namespace Jorl
