#pragma once
// Destinations for the drawing routines' tests: surfaces of any depth and
// masks over a byte buffer with a padded pitch, their display channel data,
// memory pixels, and random contents.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/PixelViews.h"

namespace DrawTest {

struct Format {
    const char* name;
    uint32_t bits, r, g, b;
};

inline const Format kXrgb8888{"xrgb8888", 32, 0xFF0000, 0xFF00, 0xFF};
inline const Format kRgb565{"rgb565", 16, 0xF800, 0x07E0, 0x001F};
inline const Format kRgb555{"rgb555", 16, 0x7C00, 0x03E0, 0x001F};
inline const Format kBgr565{"bgr565", 16, 0x001F, 0x07E0, 0xF800};
inline const Format kXbgr8888{"xbgr8888", 32, 0xFF, 0xFF00, 0xFF0000};
inline const Format kRgb444{"rgb444", 16, 0x0F00, 0x00F0, 0x000F};
// The formats a display can have, fixed layouts first.
inline const Format kAllFormats[] = {kXrgb8888, kRgb565, kRgb555, kBgr565, kXbgr8888, kRgb444};

inline uint32_t Shift(uint32_t mask)
{
    uint32_t s = 0;
    while (mask && !(mask & (1u << s)))
        ++s;
    return s;
}

inline uint32_t Bits(uint32_t mask)
{
    return uint32_t(__builtin_popcount(mask));
}

class TestSurface {
public:
    TestSurface(const Format& f, int width, int height, int padBytes = 8)
        : mFormat(f), mWidth(width), mHeight(height),
          mPitch(width * int((f.bits + 7) / 8) + padBytes),
          mBytes(size_t(mPitch) * size_t(height) + 16, 0)
    {
        for (uint32_t m : {f.r, f.g, f.b}) {
            const int max = (1 << Bits(m)) - 1;
            std::vector<int> t(size_t(2 * max + 1));
            for (int i = 0; i < int(t.size()); ++i)
                t[size_t(i)] = i < max ? i : max;
            mClamps.push_back(std::move(t));
        }
    }

    Jorl::Draw::SurfaceView View()
    {
        return Jorl::Draw::SurfaceView{mBytes.data(), mPitch, mWidth, mHeight, mFormat.bits,
                                       mFormat.r,     mFormat.g, mFormat.b};
    }
    Jorl::Draw::DisplayChannels Channels() const
    {
        auto info = [&](uint32_t m, int i) {
            return Jorl::Draw::ChannelInfo{Bits(m), Shift(m), mClamps[size_t(i)].data(), int(mClamps[size_t(i)].size())};
        };
        return {info(mFormat.r, 0), info(mFormat.g, 1), info(mFormat.b, 2)};
    }

    uint32_t At(int x, int y) const
    {
        const uint8_t* p = mBytes.data() + size_t(y) * size_t(mPitch) + size_t(x) * ((mFormat.bits + 7) / 8);
        if (mFormat.bits == 16) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v = 0;
        std::memcpy(&v, p, (mFormat.bits + 7) / 8);
        return v;
    }
    void Set(int x, int y, uint32_t v)
    {
        uint8_t* p = mBytes.data() + size_t(y) * size_t(mPitch) + size_t(x) * ((mFormat.bits + 7) / 8);
        std::memcpy(p, &v, (mFormat.bits + 7) / 8);
    }
    void Fill(uint32_t v)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                Set(x, y, v);
    }
    // Every byte random, padding included: the padding must come back untouched.
    void Randomise(std::mt19937& random)
    {
        for (uint8_t& b : mBytes)
            b = uint8_t(random());
    }

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    Format mFormat;
    int mWidth, mHeight, mPitch;
    std::vector<uint8_t> mBytes;
    std::vector<std::vector<int>> mClamps;
};

// Memory pixels with a guard word after the last.
class TestPixels {
public:
    TestPixels(int width, int height, uint32_t fill = 0)
        : mWidth(width), mHeight(height), mPixels(size_t(width) * size_t(height) + 1, fill)
    {
        mPixels.back() = 0x4BEEFADE;
    }
    Jorl::Draw::MemoryView View() { return {mPixels.data(), mWidth, mHeight}; }
    uint32_t& At(int x, int y) { return mPixels[size_t(y) * size_t(mWidth) + size_t(x)]; }
    uint32_t Guard() const { return mPixels.back(); }
    void Randomise(std::mt19937& random)
    {
        for (size_t i = 0; i + 1 < mPixels.size(); ++i)
            mPixels[i] = uint32_t(random());
    }
    const std::vector<uint32_t>& All() const { return mPixels; }
    // Every pixel made opaque (kind 0: a screen), clear (1: a picture being
    // made) or left as it is (2: mixed), as the memory kernels tell apart.
    void SetGround(uint32_t kind)
    {
        for (size_t i = 0; i + 1 < mPixels.size(); ++i)
            mPixels[i] = kind == 0 ? mPixels[i] | 0xFF000000u : kind == 1 ? mPixels[i] & 0x00FFFFFFu : mPixels[i];
    }

private:
    int mWidth, mHeight;
    std::vector<uint32_t> mPixels;
};

inline Jorl::Color RandomColor(std::mt19937& random)
{
    // Opaque, fully transparent and the ends of the range come up often.
    auto channel = [&] {
        const uint32_t pick = random() % 8;
        return pick == 0 ? 0 : (pick == 1 ? 255 : int(random() % 256));
    };
    return Jorl::Color(channel(), channel(), channel(), channel());
}

} // namespace DrawTest
