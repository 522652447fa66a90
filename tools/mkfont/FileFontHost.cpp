/*
 * Serves font layer images by name: each name gets one entry on its first request, filled from an
 * image handed over with AddImage or else read from a file. Later requests return that same entry.
 * The host deletes the entries' images when it goes.
 */
#include "tools/mkfont/FileFontHost.h"

#include <cstdio>

#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/StringUtil.h"

namespace Jorl {

FileFontHost::FileFontHost() = default;

FileFontHost::~FileFontHost()
{
    // An entry whose read or finish failed holds null here.
    for (auto& [name, entry] : mEntries)
        delete entry->mImage;
}

void FileFontHost::AddImage(const std::string& name, MemoryImage* image) { mGiven[name].reset(image); }

SharedImageHandle FileFontHost::GetSharedImage(const std::string& name, const std::string&, bool* isNew,
                                               const SharedImageFinish& finish)
{
    mRequests.push_back(name);
    // The variant is ignored, so two variants of one name share one entry.
    auto [it, made] = mEntries.try_emplace(name);
    if (made) {
        it->second = std::make_unique<SharedImageEntry>();
        if (auto given = mGiven.find(name); given != mGiven.end()) {
            // Released, so only the destructor deletes it.
            it->second->mImage = given->second.release();
        } else if (auto picture = mReadFiles ? ImageLib::LoadImageFile(name, false) : nullptr) {
            auto* image = mNewImage ? mNewImage() : new MemoryImage(nullptr);
            image->AssignPixels(picture->GetBits(), picture->GetWidth(), picture->GetHeight(), true);
            image->mFilePath = name;
            it->second->mImage = image;
        }
        // As the application's table does: a picture that cannot be
        // finished is no picture.
        MemoryImage*& image = it->second->mImage;
        if (image && finish && !finish(*image)) {
            delete image;
            image = nullptr;
        }
    }
    // True only on the call that made the entry, even one left without an image.
    if (isNew)
        *isNew = made;
    return SharedImageHandle(it->second.get());
}

void FileFontHost::ShowFatalErrorBox(const std::wstring& text)
{
    mErrors.push_back(text);
    if (mPrintErrors)
        std::fprintf(stderr, "%s\n", WStringToUtf8(text).c_str());
}

} // namespace Jorl
