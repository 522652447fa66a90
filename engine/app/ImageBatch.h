#pragma once
// Pictures decoded on threads of their own while the main loop runs on: a
// screen about to show asks for its pictures ahead and takes them once all
// are there, so no frame waits on their decoding. A batch given up before
// then (JorlAppBase::AbandonImageBatch) begins no further picture and is
// deleted, with what it decoded, once its threads have ended: giving up
// does not wait either.
#include "engine/platform/system/Threads.h"

#include <atomic>
#include <string>
#include <vector>

namespace Jorl {

class DDImage;
class JorlAppBase;

class ImageBatch {
public:
    // Starts decoding at once (JorlAppBase::GetImages of the paths).
    ImageBatch(JorlAppBase& app, std::vector<std::string> paths, bool scanAlpha);
    // Stops and waits for the threads; deletes the images not taken.
    ~ImageBatch();
    ImageBatch(const ImageBatch&) = delete;
    ImageBatch& operator=(const ImageBatch&) = delete;

    // Every picture decoded (or found unreadable).
    bool Ready() const { return mDone.load(std::memory_order_acquire); }
    // Waits until ready; then the images in the order of the paths (null
    // where none could be read), the caller's from then on. The first call
    // takes them; later calls give nothing.
    std::vector<DDImage*> Take();
    // No picture is begun after this; those under way are finished.
    void Stop() { mStop.store(true, std::memory_order_relaxed); }

private:
    JorlAppBase& mApp;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDone{false};
    bool mTaken = false;
    std::vector<DDImage*> mImages;
    Platform::Thread mThread;
};

} // namespace Jorl
