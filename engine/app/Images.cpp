// The application's image registry and table of shared images, and its
// small facade over the sound manager, the music interface and the
// clipboard.
#include "engine/app/AppBase.h"

#include "engine/app/Screenshots.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/system/Threads.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>
#include <vector>

namespace Jorl {

// The bulk passes below visit every MemoryImage in this registry, and every change to the set is
// made under the display lock, which those passes also hold.
void JorlAppBase::AddMemoryImage(MemoryImage* image)
{
    SectionLock lock(DisplayLock());
    mMemoryImages.insert(image);
}

void JorlAppBase::RemoveMemoryImage(MemoryImage* image)
{
    {
        SectionLock lock(DisplayLock());
        mMemoryImages.erase(image);
    }
    ReleaseImageTextures(image);
}

void JorlAppBase::ReleaseImageTextures(MemoryImage* image) { ReleaseDisplayTextures(image); }

bool JorlAppBase::ReadTextureIntoBits(MemoryImage* image) { return ReadDisplayTextures(image); }

void JorlAppBase::SetSharedImageCleanupDue() { mSharedImageCleanupDue = true; }

void JorlAppBase::DropAllImageDisplayData()
{
    // The loading thread may be making images meanwhile: hold the lock.
    SectionLock lock(DisplayLock());
    // Iterates a copy of the set, so the pass does not walk the registry itself while each image
    // frees its display data.
    for (MemoryImage* image : std::vector<MemoryImage*>(mMemoryImages.begin(), mMemoryImages.end()))
        image->FreeDisplayData();
}

void JorlAppBase::DropIdleImageForms()
{
    SectionLock lock(DisplayLock());
    MemoryImage::DropIdleForms(mMemoryImages);
}

void JorlAppBase::ReleaseAllImageTextures()
{
    SectionLock lock(DisplayLock());
    for (MemoryImage* image : std::vector<MemoryImage*>(mMemoryImages.begin(), mMemoryImages.end()))
        image->FreeDerivedDataAndTextures();
}

void JorlAppBase::RefreshAllImages()
{
    SectionLock lock(DisplayLock());
    for (MemoryImage* image : std::vector<MemoryImage*>(mMemoryImages.begin(), mMemoryImages.end()))
        image->ReapplyCompaction();
}

size_t JorlAppBase::GetMemoryImageCount()
{
    SectionLock lock(DisplayLock());
    return mMemoryImages.size();
}

ImageMemory JorlAppBase::MeasureImageMemory()
{
    ImageMemory sums;
    SectionLock lock(DisplayLock());
    for (MemoryImage* image : mMemoryImages)
        sums += CountImageMemory(image);
    return sums;
}

DDImage* JorlAppBase::GetImage(const std::string& path, bool scanAlpha) { return GetImageEx(path, scanAlpha, true); }

// Returns null when the file cannot be decoded; otherwise returns a new screen image carrying the
// path, with searchAlphaImage passed on to LoadImageFile.
DDImage* JorlAppBase::GetImageEx(const std::string& path, bool scanAlpha, bool searchAlphaImage)
{
    std::unique_ptr<ImageLib::Image> picture =
        ImageLib::LoadImageFile(path, searchAlphaImage, ImageLib::gAlphaComposeColor);
    if (!picture)
        return nullptr;
    DDImage* image = NewScreenImage();
    image->mFilePath = path;
    // The decoded array becomes the image's: it is not copied.
    const int width = picture->GetWidth(), height = picture->GetHeight();
    image->AdoptPixels(picture->TakeBits(), width, height, scanAlpha);
    return image;
}

// Decodes the file once without its alpha file and builds two images from the same pixels: plain
// keeps them as read, and withAlphaFile gets a copy into which MergeAlphaFile has merged the alpha
// file.
JorlAppBase::ImageForms JorlAppBase::GetImageForms(const std::string& path, bool scanAlpha)
{
    ImageForms forms;
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path, false);
    if (!picture) {
        // Perhaps only an alpha file: that form alone exists.
        forms.withAlphaFile = GetImageEx(path, scanAlpha, true);
        return forms;
    }
    const int width = picture->GetWidth(), height = picture->GetHeight();
    ImageLib::Image copy;
    // If the copy cannot be allocated, withAlphaFile is left as ImageForms starts it and only
    // plain is made.
    if (copy.AllocateUncleared(width, height)) {
        std::copy_n(picture->GetBits(), size_t(width) * size_t(height), copy.GetBits());
        ImageLib::MergeAlphaFile(path, copy);
        forms.withAlphaFile = NewScreenImage();
        forms.withAlphaFile->mFilePath = path;
        forms.withAlphaFile->AdoptPixels(copy.TakeBits(), width, height, scanAlpha);
    }
    forms.plain = NewScreenImage();
    forms.plain->mFilePath = path;
    forms.plain->AdoptPixels(picture->TakeBits(), width, height, scanAlpha);
    return forms;
}

std::vector<DDImage*> JorlAppBase::GetImages(const std::vector<std::string>& paths, bool scanAlpha,
                                             const std::atomic<bool>* stop)
{
    // Each slot is written only by the thread that claimed its index; slots skipped after a stop,
    // or whose file fails to load, stay null.
    std::vector<DDImage*> images(paths.size(), nullptr);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // next++ hands each index out once across all threads, and the stop flag is checked before
        // each new claim, so a picture already begun still finishes.
        for (size_t i = next++; i < paths.size() && !(stop && stop->load(std::memory_order_relaxed)); i = next++)
            images[i] = GetImage(paths[i], scanAlpha);
    };
    // A few helpers: decoding is the work, and the machine has other users;
    // beside the main loop, one core is the main loop's.
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const size_t spare = stop ? 2 : 1;
    // Helpers are capped by the paths beyond the first, by the cores left after spare, and at 3.
    // With 8 cores and a stop flag, spare is 2, so 10 paths give min(9, 6, 3) = 3 helpers and 2
    // paths give 1. A single path, or one core (not above spare), gives none, and this thread
    // decodes alone.
    const size_t helpers = std::min<size_t>(
        {paths.size() > 0 ? paths.size() - 1 : 0, cores > spare ? size_t(cores - spare) : size_t(0), 3});
    std::vector<Platform::Thread> threads(helpers);
    for (Platform::Thread& helper : threads)
        if (!helper.Start("pictures", work))
            break; // the system gives no more: this thread does the rest
    // The calling thread works too, so the batch finishes even if no helper started.
    work();
    threads.clear(); // joined
    return images;
}

DDImage* JorlAppBase::CopyImageRect(Image* source, const Rect& rect)
{
    DDImage* image = NewScreenImage();
    // Drawing the source shifted by the rect's origin puts that corner at 0,0: a rect at (10, 20)
    // maps source pixel (10, 20) to the image's (0, 0), and the empty image's size clips the rest.
    image->CreateEmpty(rect.mWidth, rect.mHeight);
    {
        Graphics g(image);
        g.DrawImage(source, -rect.mX, -rect.mY);
    }
    image->CopyCelsAndAnimation(*source);
    return image;
}

DDImage* JorlAppBase::CopyImage(Image* source)
{
    return CopyImageRect(source, Rect(0, 0, source->mWidth, source->mHeight));
}

SharedImageHandle JorlAppBase::GetSharedImage(const std::string& name, const std::string& variant, bool* isNew,
                                              const SharedImageFinish& finish)
{
    // The maker of an entry takes the display lock to register its image;
    // an asker that held it while waiting for another thread's making would
    // never be woken. Checked at every ask, not only when a wait happens.
    assert(!DisplayLock().HeldByThisThread() && "GetSharedImage called holding the display lock");
    SharedImageHandle handle;
    bool made = false;
    SharedImageEntry* entry;
    {
        SectionLock lock(DisplayLock());
        // Keys are uppercased, so names or variants differing only in case share one entry;
        // try_emplace makes the first asker the maker and hands later askers the existing entry.
        auto [it, inserted] = mSharedImages.try_emplace({StringToUpper(name), StringToUpper(variant)});
        made = inserted;
        entry = &it->second;
        handle.ShareEntry(entry);
    }
    if (isNew)
        *isNew = made;
    if (!made) {
        // Asked for on two threads at once: the picture is read once, and
        // nobody is handed the entry before its making has ended.
        std::unique_lock<std::mutex> lock(mSharedImageLoadMutex);
        // Waits under mSharedImageLoadMutex, the mutex PublishSharedImage sets mLoaded under, so
        // its wake cannot be missed.
        mSharedImageLoaded.wait(lock, [entry] { return entry->mLoaded; });
        return handle;
    }
    MemoryImage* image = nullptr;
    try {
        // A name starting with '!' asks for an empty image the caller fills.
        image = !name.empty() && name[0] == '!' ? NewScreenImage() : GetImage(name, false);
        // A finish callback that returns false discards the image, and the entry is then published
        // with no image, just as a failed read is.
        if (image && finish && !finish(*image)) {
            delete image;
            image = nullptr;
        }
    } catch (...) {
        // The waiters are let go with no image; the exception is the maker's.
        delete image;
        PublishSharedImage(*entry, nullptr);
        throw;
    }
    PublishSharedImage(*entry, image);
    return handle;
}

void JorlAppBase::ChangeSharedImage(const SharedImageHandle& handle,
                                    const std::function<void(MemoryImage& image)>& change)
{
    SectionLock lock(DisplayLock());
    if (MemoryImage* image = handle.mEntry ? handle.mEntry->mImage : nullptr)
        change(*image);
}

// The image is stored under the display lock, which ChangeSharedImage and the purges use, and
// mLoaded is set under the load mutex. The notify comes after both, so a woken waiter finds the
// image already set.
void JorlAppBase::PublishSharedImage(SharedImageEntry& entry, MemoryImage* image)
{
    {
        SectionLock lock(DisplayLock());
        entry.mImage = image;
    }
    {
        std::lock_guard<std::mutex> lock(mSharedImageLoadMutex);
        entry.mLoaded = true;
    }
    mSharedImageLoaded.notify_all();
}

// Runs only after SetSharedImageCleanupDue. It deletes the image of each entry whose mUseCount is
// 0 and drops that entry, keeping the used ones; UpdateFrame calls this every update, so the flag
// keeps the scan rare.
void JorlAppBase::PurgeSharedImages()
{
    SectionLock lock(DisplayLock());
    if (!mSharedImageCleanupDue)
        return;
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mUseCount == 0) {
            delete it->second.mImage;
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
    mSharedImageCleanupDue = false;
}

// Unlike PurgeSharedImages, deletes every entry's image whatever its use count and empties the
// table.
void JorlAppBase::DeleteSharedImages()
{
    SectionLock lock(DisplayLock());
    for (auto& [key, entry] : mSharedImages) {
        delete entry.mImage;
        entry.mImage = nullptr;
    }
    mSharedImages.clear();
}

// Does nothing without a sound manager, or when no instance is created for the id.
void JorlAppBase::PlaySample(int soundId)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->CreateSoundInstance(uint32_t(soundId)))
        instance->Play(false, true);
}

void JorlAppBase::PlaySampleWithPan(int soundId, int pan)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->CreateSoundInstance(uint32_t(soundId))) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

double JorlAppBase::GetMusicVolume() { return mMusicVolume; }

double JorlAppBase::GetSfxVolume() { return mSfxVolume; }

// The stored volume is kept while muted and the device is given 0, so Unmute can restore it by
// calling this again.
void JorlAppBase::SetMusicVolume(double volume)
{
    mMusicVolume = volume;
    if (mMusicInterface)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void JorlAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

double JorlAppBase::GetMasterVolume() { return mSoundManager ? mSoundManager->GetMasterVolume() : 0.0; }

void JorlAppBase::SetMasterVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetMasterVolume(volume);
}

bool JorlAppBase::IsMuted() { return mMuteCount > 0; }

// Mutes nest: two Mute calls need two Unmute calls before sound returns, and automatic calls are
// also counted in mAutoMuteCount.
void JorlAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void JorlAppBase::Unmute(bool automatic)
{
    // An Unmute with no mute outstanding is ignored, so the count never goes below zero.
    if (mMuteCount <= 0)
        return;
    --mMuteCount;
    if (automatic)
        --mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

// While a recording plays back, the clipboard is left untouched.
void JorlAppBase::CopyToClipboard(const std::string& text)
{
    if (mDemo.mPlaying)
        return;
    mBackend->SetClipboardText(StringToWString(text));
}

std::string JorlAppBase::GetClipboardText()
{
    // A playback takes the recorded text in place of the clipboard's.
    std::string text = mDemo.mPlaying ? std::string() : WStringToString(mBackend->GetClipboardText());
    SyncDemoString(text);
    return text;
}

} // namespace Jorl
