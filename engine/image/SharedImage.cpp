/*
 * Counts the uses of shared table entries. Building a handle from an entry, copying one and
 * ShareEntry each add a use. Release takes a use away, and on the last one it asks the registry
 * for a sweep instead of freeing anything. An unshared image comes first in GetImage and is
 * deleted only by a handle whose owns flag is set.
 */
#include "engine/image/SharedImage.h"

#include "engine/image/ImageRegistry.h"
#include "engine/image/MemoryImage.h"

namespace Jorl {

namespace {

SharedImageEntry* AddUse(SharedImageEntry* entry)
{
    if (entry)
        entry->mUseCount.fetch_add(1, std::memory_order_relaxed);
    return entry;
}

} // namespace

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : mEntry(AddUse(other.mEntry)), mUnsharedImage(other.mUnsharedImage)
{
}

SharedImageHandle::SharedImageHandle(SharedImageEntry* entry) : mEntry(AddUse(entry)) {}

SharedImageHandle::~SharedImageHandle()
{
    Release();
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other)
{
    ShareWith(other);
    return *this;
}

void SharedImageHandle::Release()
{
    // Copies leave the owns flag false, so a copy's pointer to the same image is never deleted
    // here.
    if (mOwnsUnshared && mUnsharedImage)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    if (mEntry) {
        // fetch_sub returns the count from before the decrement, so 1 means this handle held the
        // last use.
        if (mEntry->mUseCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            if (ImageRegistry* registry = GetImageRegistry())
                registry->SetSharedImageCleanupDue();
        }
        mEntry = nullptr;
    }
}

void SharedImageHandle::ShareWith(const SharedImageHandle& other)
{
    if (&other == this)
        return;
    ShareEntry(other.mEntry);
}

void SharedImageHandle::ShareEntry(SharedImageEntry* entry)
{
    // Count the new use first, so that re-sharing the same entry never lets
    // its count touch 0 on the way.
    AddUse(entry);
    Release();
    mEntry = entry;
}

void SharedImageHandle::SetUnshared(MemoryImage* image)
{
    // If the owned image already held were set again, Release would delete it and then store a
    // dangling pointer.
    if (image && image == mUnsharedImage)
        mUnsharedImage = nullptr; // set again: must survive the release
    Release();
    mUnsharedImage = image;
}

MemoryImage* SharedImageHandle::GetImage() const
{
    if (mUnsharedImage)
        return mUnsharedImage;
    return mEntry ? mEntry->mImage : nullptr;
}

} // namespace Jorl
