#pragma once
// A font host for programs without an application object: the font tools
// and the data generator that draws labels with the game's fonts, and the
// font tests. Layer images are read from files (through the archive-aware
// readers) or given by name; error boxes are collected, and printed to the
// standard error stream when asked.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/font/FontHost.h"

namespace Jorl {

class MemoryImage;

class FileFontHost : public FontHost {
public:
    // Every error box's text, in order.
    std::vector<std::wstring> mErrors;
    // Every image name asked for.
    std::vector<std::string> mRequests;
    // Names not given with AddImage are read from files.
    bool mReadFiles = true;
    bool mPrintErrors = false;
    // Makes the image a picture read from a file goes into (a plain memory
    // image unless set): a display's image, as an application makes it.
    std::function<MemoryImage*()> mNewImage;

    FileFontHost();
    FileFontHost(const FileFontHost&) = delete;
    FileFontHost& operator=(const FileFontHost&) = delete;
    // The fonts that use its images are to be gone first.
    virtual ~FileFontHost();

    // Serves the image, which the host takes, under the name.
    void AddImage(const std::string& name, MemoryImage* image);

    SharedImageHandle GetSharedImage(const std::string& name, const std::string& variant, bool* isNew,
                                     const SharedImageFinish& finish = {}) override;
    void ShowFatalErrorBox(const std::wstring& text) override;

private:
    std::map<std::string, std::unique_ptr<MemoryImage>> mGiven;
    std::map<std::string, std::unique_ptr<SharedImageEntry>> mEntries;
};

} // namespace Jorl
