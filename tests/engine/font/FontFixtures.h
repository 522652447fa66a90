#pragma once
// Fixtures shared by the font tests and the descriptor fuzzer: descriptor
// text as the files store it, and an application stand-in that serves
// layer images by name and records the error boxes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/font/FontHost.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/image/SharedImage.h"

namespace FontTest {

// 16-bit little-endian units, one per character.
inline std::string Utf16(const std::wstring& text, bool byteOrderMark = false)
{
    std::string bytes;
    if (byteOrderMark)
        bytes += "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
    }
    return bytes;
}

class TestHost : public Jorl::FontHost {
public:
    // Every error box's text, in order.
    std::vector<std::wstring> mBoxes;
    // Every image name asked for.
    std::vector<std::string> mRequests;
    // Names not added with AddImage are read from disk.
    bool mReadDisk = true;

    TestHost() = default;
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    ~TestHost()
    {
        for (auto& [name, entry] : mEntries)
            delete entry->mImage;
    }

    // Serves the image (taking it) under the name; unknown names are read
    // from disk.
    void AddImage(const std::string& name, Jorl::MemoryImage* image) { mImages[name].reset(image); }
    // A width x height image of one colour.
    static Jorl::MemoryImage* MakeImage(int width, int height, uint32_t color = 0xFFFFFFFF)
    {
        auto* image = new Jorl::MemoryImage(nullptr);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
        image->AssignPixels(pixels.data(), width, height, true);
        return image;
    }

    Jorl::SharedImageHandle GetSharedImage(const std::string& name, const std::string&, bool* isNew) override
    {
        mRequests.push_back(name);
        auto [it, made] = mEntries.try_emplace(name);
        if (made) {
            it->second = std::make_unique<Jorl::SharedImageEntry>();
            if (auto known = mImages.find(name); known != mImages.end()) {
                it->second->mImage = known->second.release();
            } else if (auto picture = mReadDisk ? ImageLib::LoadImageFile(name, false) : nullptr) {
                auto* image = new Jorl::MemoryImage(nullptr);
                image->AssignPixels(picture->GetBits(), picture->GetWidth(), picture->GetHeight(), true);
                it->second->mImage = image;
            }
        }
        if (isNew)
            *isNew = made;
        return Jorl::SharedImageHandle(it->second.get());
    }

    void ShowFatalErrorBox(const std::wstring& text) override { mBoxes.push_back(text); }

    // The message of each box, without the file, line and command.
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> messages;
        for (const std::wstring& box : mBoxes) {
            size_t start = box.find(L"\r\n");
            start = start == std::wstring::npos ? 0 : start + 2;
            const size_t end = box.find(L" on Line ", start);
            messages.push_back(box.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        }
        return messages;
    }

private:
    std::map<std::string, std::unique_ptr<Jorl::MemoryImage>> mImages;
    std::map<std::string, std::unique_ptr<Jorl::SharedImageEntry>> mEntries;
};

} // namespace FontTest
