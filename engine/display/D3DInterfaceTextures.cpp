// The 3-D device's set of textured images: making, refreshing and releasing
// an image's texture pieces.
#include "engine/display/D3DInterface.h"

#include "engine/display/TexturePieceGrid.h"
#include "engine/image/MemoryImage.h"

namespace Jorl {

bool D3DInterface::PrepareImageTexture(MemoryImage* image)
{
    if (!mDevice || !image)
        return false;
    bool created = false;
    bool releaseWish = false;
    if (!image->mTextureGrid) {
        image->mTextureGrid = new TexturePieceGrid();
        created = true;
        releaseWish = image->mReleaseBitsWish;
        DisplayLockHold hold(DisplayLock());
        mTextureSet.insert(image);
    }
    // Textures not drawn for a while are let go with the image's other
    // drawing forms (MemoryImage::DropIdleForms).
    image->mFormsUsedInPeriod = MemoryImage::sFormsPeriod;
    if (!image->mTextureGrid->Refresh(image, this)) {
        // A grid that does not hold the picture goes: the image keeps its
        // pixels, and the next draw builds a new one.
        ReleaseImageTexture(image);
        return false;
    }
    // The pixels go only now that the textures hold the picture.
    if (created && releaseWish)
        image->ReleaseBits();
    return image->mTextureGrid && image->mTextureGrid->mFormat != Platform::TEXTUREFORMAT_NONE;
}

void D3DInterface::ReleaseImageTexture(MemoryImage* image)
{
    std::unique_ptr<TexturePieceGrid> grid;
    {
        DisplayLockHold hold(DisplayLock());
        if (!image->mTextureGrid)
            return;
        grid.reset(image->mTextureGrid);
        image->mTextureGrid = nullptr;
        mTextureSet.erase(image);
    }
    // The device's textures belong to the main thread.
    if (std::this_thread::get_id() != mMainThread) {
        std::lock_guard<std::mutex> hold(mPendingLock);
        mPendingReleases.push_back(std::move(grid));
    }
}

size_t D3DInterface::GetTexturedImageCount()
{
    DisplayLockHold hold(DisplayLock());
    return mTextureSet.size();
}

void D3DInterface::ProcessPendingReleases()
{
    std::vector<std::unique_ptr<TexturePieceGrid>> grids;
    {
        std::lock_guard<std::mutex> hold(mPendingLock);
        grids.swap(mPendingReleases);
    }
}

} // namespace Jorl
