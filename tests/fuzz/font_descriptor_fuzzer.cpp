// The font descriptor reader over arbitrary input, and an image font made
// from it measuring and drawing. With an odd first byte each following
// byte is one character (so text seeds mutate well); with an even one the
// rest is the file as stored, 16-bit little-endian. The descriptor's
// folder holds one layer image, "g.png", 16 x 16.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes;
    if (data[0] & 1) {
        for (size_t i = 1; i < size; ++i) {
            bytes += char(data[i]);
            bytes += '\0';
        }
    } else {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    }
    const std::string path = FuzzInput::Write("input.dat", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

    FontTest::TestHost host;
    host.mReadFiles = false;
    host.AddImage(FuzzInput::Folder() + "/g.png", FontTest::TestHost::MakeImage(16, 16));
    {
        Jorl::FontData font;
        font.Load(&host, path);
        // Whatever was built must be whole: walk every define and layer.
        size_t total = 0;
        for (const auto& [name, value] : font.mDefines)
            total += Jorl::DescParser::DataToDisplayString(value.get()).size();
        for (const Jorl::FontLayer& layer : font.mLayers) {
            if (layer.mFontData != &font)
                std::abort();
            for (const auto& [c, charData] : layer.mCharData)
                total += charData.mKerningOffsets.size() + size_t(charData.mWidth & 1);
        }
        if (font.mLoaded && !host.mErrors.empty())
            std::abort();
        if (total == size_t(-1))
            std::abort();
    }
    {
        // Scaled copies stay small here so that each run stays quick.
        ImageLib::SetMaxPixels(int64_t(1) << 18);
        Jorl::ImageFont font(&host, path);
        const std::wstring text = L"AV ab\x00E9 1-";
        const int width = font.StringWidth(text);
        Jorl::MemoryImage canvas(nullptr);
        canvas.CreateEmpty(64, 32);
        Jorl::Graphics g(&canvas);
        std::vector<Jorl::Rect> rects;
        int drawn = 0;
        font.DrawStringLayered(&g, 2, 20, text, Jorl::Color(255, 255, 255, 255), Jorl::Rect(), &rects, &drawn);
        font.SetPointSize(font.GetPointSize() / 2 + 1);
        font.AddTag("shadow");
        std::unique_ptr<Jorl::Font> copy(font.Duplicate());
        if (width < 0 || drawn < 0 || copy->StringWidth(text) < 0)
            std::abort();
    }
    return 0;
}
