#include "game/profile/SaveWriter.h"

#include <exception>

SaveWriter::~SaveWriter() { Finish(); }

bool SaveWriter::OnWriterThread() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRunning && std::this_thread::get_id() == mThreadId;
}

void SaveWriter::StartLocked(std::unique_lock<std::mutex>& lock)
{
    if (mRunning)
        return;
    mRunning = true;
    // A thread that ended has nothing left to do: joining it (in Start) is
    // immediate.
    if (mThread.Start("save writer", [this] { Work(); })) {
        mThreadId = mThread.Id();
        return;
    }
    // No thread to be had: the caller writes the queue out itself, and a
    // write asked for meanwhile runs at once as on the writer's thread.
    mThreadId = std::this_thread::get_id();
    lock.unlock();
    Work();
    lock.lock();
}

void SaveWriter::Queue(std::function<void()> write)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mWrites.push_back(std::move(write));
    ++mQueued;
    StartLocked(lock);
    mChanged.notify_all();
}

bool SaveWriter::Run(std::function<bool()> write)
{
    // A write asked for by a write would wait for itself: it runs at once,
    // in its place in the order.
    if (OnWriterThread())
        return write();
    bool result = false;
    uint64_t ticket = 0;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWrites.push_back([&] { result = write(); });
        ticket = ++mQueued;
        StartLocked(lock);
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mDone >= ticket; });
    }
    return result;
}

void SaveWriter::Finish()
{
    if (OnWriterThread())
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    const uint64_t ticket = mQueued;
    // Done, and the thread ended unless others have queued more since.
    mChanged.wait(lock, [&] { return mDone >= ticket && (!mRunning || !mWrites.empty()); });
    // It touches nothing after it let go of the lock.
    if (!mRunning)
        mThread.Join();
}

void SaveWriter::Work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mWrites.empty()) {
        std::function<void()> write = std::move(mWrites.front());
        mWrites.pop_front();
        lock.unlock();
        RunOne(write);
        lock.lock();
        ++mDone;
        mChanged.notify_all();
    }
    // Ends with the queue: the next write starts a thread again.
    mRunning = false;
    mChanged.notify_all();
}

void SaveWriter::RunOne(const std::function<void()>& write)
{
    // An exception that left the thread would end the program, and every
    // write queued behind it with it.
    std::string why;
    try {
        write();
        return;
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = "unknown error";
    }
    if (mOnFailure)
        mOnFailure(why);
}
