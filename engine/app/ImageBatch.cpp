/*
 * Runs one JorlAppBase::GetImages call off the main thread and ties it to the application's
 * bookkeeping. Each live batch sits in mImageBatches under mImageBatchesMutex, and counts in
 * mImageBatchesRunning until its work ends. StopImageBatches stops every registered batch and
 * waits for that count to reach zero, and UpdateFrame reaps abandoned batches once Ready.
 */
#include "engine/app/ImageBatch.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace Jorl {

ImageBatch::ImageBatch(JorlAppBase& app, std::vector<std::string> paths, bool scanAlpha) : mApp(app)
{
    {
        std::lock_guard<std::mutex> lock(mApp.mImageBatchesMutex);
        mApp.mImageBatches.insert(this);
    }
    // Counted before the thread starts, so StopImageBatches never sees zero while a batch is about
    // to decode.
    ++mApp.mImageBatchesRunning;
    auto work = [this, paths = std::move(paths), scanAlpha] {
        mImages = mApp.GetImages(paths, scanAlpha, &mStop);
        // Release: the images are whole once this is seen.
        mDone.store(true, std::memory_order_release);
        --mApp.mImageBatchesRunning;
    };
    // Where the system starts no more threads the pictures are decoded here
    // and now: the screen waits for them, but shows them all the same.
    if (!mThread.Start("pictures", work))
        work();
}

ImageBatch::~ImageBatch()
{
    Stop();
    mThread.Join();
    {
        std::lock_guard<std::mutex> lock(mApp.mImageBatchesMutex);
        mApp.mImageBatches.erase(this);
    }
    // Images not yet taken still belong to the batch; after Take they are the caller's.
    if (!mTaken)
        for (DDImage* image : mImages)
            delete image;
}

std::vector<DDImage*> ImageBatch::Take()
{
    // Joining first guarantees mImages is complete before it is moved out or reported as taken.
    mThread.Join();
    if (mTaken)
        return {};
    mTaken = true;
    return std::move(mImages);
}

void JorlAppBase::AbandonImageBatch(std::unique_ptr<ImageBatch> batch)
{
    if (!batch)
        return;
    batch->Stop();
    mAbandonedImageBatches.push_back(std::move(batch));
    ReapImageBatches(false);
}

void JorlAppBase::ReapImageBatches(bool all)
{
    std::erase_if(mAbandonedImageBatches,
                  [all](const std::unique_ptr<ImageBatch>& batch) { return all || batch->Ready(); });
}

void JorlAppBase::StopImageBatches()
{
    {
        std::lock_guard<std::mutex> lock(mImageBatchesMutex);
        for (ImageBatch* batch : mImageBatches)
            batch->Stop();
    }
    while (mImageBatchesRunning.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace Jorl
