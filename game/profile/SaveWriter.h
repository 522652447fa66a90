#pragma once
// The players' files are written by one thread of their own, in the order
// the writes were asked for: a save asked for at a scene change costs the
// thread that asks only the building of its text, never the disk's sync.
// A write that someone waits for goes through the same queue, after every
// write asked for before it.
//
// The thread lives while there is work: it ends when the queue is empty and
// is joined by the next call that queues or waits, so nothing of it outlives
// the last wait (the application waits for every write as it ends). When
// the system gives no thread, the caller writes, in the same order.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/system/Threads.h"

class SaveWriter {
public:
    SaveWriter() = default;
    // A write that throws is a write that failed: `onFailure` is told why
    // (on the writer's thread), a write waited for answers false, and the
    // writes after it go on.
    explicit SaveWriter(std::function<void(const std::string& why)> onFailure) : mOnFailure(std::move(onFailure)) {}
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Queues a write; it runs after every write queued before it.
    void Queue(std::function<void()> write);
    // Runs the write after every one queued before it and answers its
    // result; the caller waits.
    bool Run(std::function<bool()> write);
    // Waits until every write queued so far is done.
    void Finish();
    // True on the writer's own thread.
    bool OnWriterThread() const;

private:
    // Starts a thread when none runs; joins one that has ended.
    void StartLocked(std::unique_lock<std::mutex>& lock);
    void Work();
    // Runs one write; one that throws is told to mOnFailure.
    void RunOne(const std::function<void()>& write);

    const std::function<void(const std::string& why)> mOnFailure;

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::function<void()>> mWrites; // under mMutex
    uint64_t mQueued = 0;                      // under mMutex
    uint64_t mDone = 0;                        // under mMutex
    bool mRunning = false;                     // under mMutex: the thread takes writes
    Jorl::Platform::Thread mThread;
    std::thread::id mThreadId; // under mMutex: the writing thread
};
