#pragma once
// What the image classes need of the application that owns them. The
// application base implements this interface and publishes itself with
// SetImageRegistry when it is built; memory images made without an explicit
// registry join the published one.
#include <cstdint>

#include "engine/draw/PixelViews.h"

namespace Jorl {

class MemoryImage;
class NativeDisplay;

class ImageRegistry {
public:
    // Every memory image joins at construction and leaves at destruction.
    // Both run under the display lock in the application; images may be made
    // on the loading thread while the main thread draws.
    virtual void AddMemoryImage(MemoryImage* image) = 0;
    // Also releases the image's textures.
    virtual void RemoveMemoryImage(MemoryImage* image) = 0;
    virtual void ReleaseImageTextures(MemoryImage* image) = 0;
    // True while drawing goes through the 3-D device.
    virtual bool Is3DAccelerated() = 0;
    // The display's pixel format, or null while there is no display.
    virtual NativeDisplay* GetNativeDisplay() = 0;
    // Copies the image's textures back into its freshly allocated pixels;
    // false when there is nothing to read.
    virtual bool ReadTextureIntoBits(MemoryImage* image) = 0;
    // A shared image's last handle let go: the table is to be swept after
    // the next update. Called from any thread that releases a handle.
    virtual void SetSharedImageCleanupDue() = 0;
    // 512 bytes, entry i = min(i, 255): the saturating sums of additive
    // drawing into memory images.
    virtual const uint8_t* GetAdditiveClampTable() { return Draw::DefaultAdditiveClamp(); }

protected:
    ~ImageRegistry() = default;
};

// The process's registry (the application); null until one is published.
ImageRegistry* GetImageRegistry();
void SetImageRegistry(ImageRegistry* registry);

} // namespace Jorl
