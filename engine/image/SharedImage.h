#pragma once
// Images that several owners use by name live once in the application's
// table of shared images and are handed out as SharedImageHandle values. A
// handle either counts one use of a table entry or points at an image that
// is not shared, which it may own. A handle never deletes an entry or a
// shared image: when the last handle of an entry lets go it tells the
// application (ImageRegistry::SetSharedImageCleanupDue), which sweeps the
// entries whose count is 0 after its next update.
//
// The use count is atomic: handles are made on the loading thread while the
// main thread drops others. A single handle is used by one thread at a time.
#include <atomic>
#include <functional>

namespace Jorl {

class DDImage;
class MemoryImage;

// What a caller does to a shared image it makes before anybody else may see
// it (an alpha file applied, the palette form, the alpha flags scanned): it
// runs once, on the making thread, before the entry is handed to the
// threads waiting for it. False when the image cannot be finished: it is
// dropped, and every asker gets no image.
using SharedImageFinish = std::function<bool(MemoryImage& image)>;

// One entry of the application's table; the table owns the image (a display
// image, which is a MemoryImage).
struct SharedImageEntry {
    MemoryImage* mImage = nullptr;
    std::atomic<int> mUseCount{0};
    // The making of mImage has ended: the image is finished, or null when
    // it could not be read or finished. The application keeps the flag and
    // wakes whoever waits for it.
    bool mLoaded = false;

    SharedImageEntry() = default;
    SharedImageEntry(const SharedImageEntry&) = delete;
    SharedImageEntry& operator=(const SharedImageEntry&) = delete;
};

class SharedImageHandle {
public:
    SharedImageEntry* mEntry = nullptr;
    MemoryImage* mUnsharedImage = nullptr;
    // The handle deletes its unshared image when it lets go. A copy never
    // owns; the holder sets this together with the image.
    bool mOwnsUnshared = false;

    SharedImageHandle() = default;
    // Shares the other's entry and points at its unshared image without
    // owning it.
    SharedImageHandle(const SharedImageHandle& other);
    explicit SharedImageHandle(SharedImageEntry* entry);
    ~SharedImageHandle();

    // Assignment from a handle: ShareWith.
    SharedImageHandle& operator=(const SharedImageHandle& other);

    // Lets go of the entry (sweep requested at its last use) and of the
    // unshared image (deleted when owned). The owns flag keeps its value.
    void Release();
    // Shares the other's entry; its unshared image is not taken over.
    // Sharing with itself changes nothing.
    void ShareWith(const SharedImageHandle& other);
    void ShareEntry(SharedImageEntry* entry);
    // Points at an image without sharing; the owns flag is left as it is.
    void SetUnshared(MemoryImage* image);

    // The unshared image when set, else the entry's image, else null.
    MemoryImage* GetImage() const;
    MemoryImage* ToMemoryImage() const { return GetImage(); }
    // The entry's image as a display image, null without an entry (an
    // unshared image is not returned). Defined with DDImage, in the display
    // library.
    DDImage* GetDDImage() const;
};

} // namespace Jorl
