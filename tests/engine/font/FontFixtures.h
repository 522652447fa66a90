#pragma once
// Fixtures shared by the font tests and the descriptor fuzzer: descriptor
// text as the files store it, a pinned system-font face, and a host that
// serves layer images by name and records the error boxes.
#include <string>
#include <vector>

#include "engine/image/MemoryImage.h"
#include "engine/platform/text/TextFace.h"
#include "tools/mkfont/FileFontHost.h"

namespace FontTest {

// A system-font family pinned to one file of the DejaVu package, so that
// the pixels of system-font tests do not depend on what else is installed.
inline const char* TestFace()
{
    static const bool pinned = [] {
        Jorl::Platform::RegisterFaceFile("Jorl Test Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return true;
    }();
    (void)pinned;
    return "Jorl Test Sans";
}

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

// The tools' file-reading host, with a picture maker and the bare messages
// of its error boxes.
class TestHost : public Jorl::FileFontHost {
public:
    // A width x height image of one colour.
    static Jorl::MemoryImage* MakeImage(int width, int height, uint32_t color = 0xFFFFFFFF)
    {
        auto* image = new Jorl::MemoryImage(nullptr);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
        image->AssignPixels(pixels.data(), width, height, true);
        return image;
    }

    // The message of each box, without the file, line and command.
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> messages;
        for (const std::wstring& box : mErrors) {
            size_t start = box.find(L"\r\n");
            start = start == std::wstring::npos ? 0 : start + 2;
            const size_t end = box.find(L" on Line ", start);
            messages.push_back(box.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        }
        return messages;
    }
};

} // namespace FontTest
