#pragma once
// What the rasteriser tests share: a destination with a guard band around
// it, random textures, colours and triangles.
#include "engine/raster/SpanFillers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace RasterTest {

// Rows of pixels with a guard band of whole rows above and below and spare
// bytes at the end of every row; anything written outside the pixels shows
// in the guard.
class GuardedSurface {
public:
    static constexpr int kGuardRows = 4;
    static constexpr int kSpareBytes = 12;
    static constexpr uint8_t kGuard = 0xA5;

    GuardedSurface(int width, int height, int bytesPerPixel)
        : mWidth(width), mHeight(height), mBytesPerPixel(bytesPerPixel),
          mPitch(width * bytesPerPixel + kSpareBytes),
          mBytes(size_t(mPitch) * size_t(height + 2 * kGuardRows), kGuard)
    {
        for (int y = 0; y < height; ++y)
            std::memset(Row(y), 0, size_t(width * bytesPerPixel));
    }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int32_t Pitch() const { return mPitch; }
    uint8_t* Origin() { return mBytes.data() + size_t(kGuardRows) * size_t(mPitch); }
    const uint8_t* Origin() const { return mBytes.data() + size_t(kGuardRows) * size_t(mPitch); }
    uint8_t* Row(int y) { return Origin() + ptrdiff_t(y) * mPitch; }
    const uint8_t* Row(int y) const { return Origin() + ptrdiff_t(y) * mPitch; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

    uint32_t Get32(int x, int y) const { uint32_t p; std::memcpy(&p, Row(y) + 4 * x, 4); return p; }
    uint16_t Get16(int x, int y) const { uint16_t p; std::memcpy(&p, Row(y) + 2 * x, 2); return p; }
    uint32_t Get(int x, int y) const { return mBytesPerPixel == 4 ? Get32(x, y) : Get16(x, y); }
    void Set(int x, int y, uint32_t value)
    {
        if (mBytesPerPixel == 4)
            std::memcpy(Row(y) + 4 * x, &value, 4);
        else {
            const uint16_t p = uint16_t(value);
            std::memcpy(Row(y) + 2 * x, &p, 2);
        }
    }
    void Fill(uint32_t value)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                Set(x, y, value);
    }
    template <class Random>
    void FillRandom(Random& random)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                Set(x, y, uint32_t(random()));
    }

    // Every byte outside the pixels still holds the guard pattern.
    bool GuardIntact() const
    {
        for (size_t i = 0; i < mBytes.size(); ++i) {
            const ptrdiff_t offset = ptrdiff_t(i) - ptrdiff_t(kGuardRows) * mPitch;
            const bool inside = offset >= 0 && offset < ptrdiff_t(mHeight) * mPitch &&
                                offset % mPitch < mWidth * mBytesPerPixel;
            if (!inside && mBytes[i] != kGuard)
                return false;
        }
        return true;
    }

private:
    int mWidth;
    int mHeight;
    int mBytesPerPixel;
    int32_t mPitch;
    std::vector<uint8_t> mBytes;
};

inline int BytesPerPixelOfGroup(int group) { return group < Jorl::kSpanGroupRgb565 ? 4 : 2; }
inline int32_t FormatOfGroup(int group)
{
    const int32_t formats[] = {Jorl::kFormatArgb8888, Jorl::kFormatRgb888, Jorl::kFormatRgb565, Jorl::kFormatRgb555};
    return formats[group];
}

// Texel alphas that sit on and beside every threshold the fillers test.
inline uint32_t InterestingAlpha(std::mt19937& random)
{
    static const uint32_t kAlphas[] = {0, 1, 7, 8, 9, 10, 127, 128, 238, 239, 240, 241, 254, 255};
    if (random() % 3 == 0)
        return random() & 255;
    return kAlphas[random() % (sizeof(kAlphas) / sizeof(kAlphas[0]))];
}

inline uint32_t InterestingChannel(std::mt19937& random)
{
    static const uint32_t kChannels[] = {0, 1, 2, 127, 128, 254, 255};
    return random() % 2 ? random() & 255 : kChannels[random() % 7];
}

inline uint32_t RandomColor(std::mt19937& random)
{
    return InterestingAlpha(random) << 24 | InterestingChannel(random) << 16 | InterestingChannel(random) << 8 |
           InterestingChannel(random);
}

inline std::vector<uint32_t> RandomTexture(std::mt19937& random, int width, int height)
{
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    for (uint32_t& t : texels)
        t = RandomColor(random);
    return texels;
}

// Three vertices inside [0, width] x [0, height] in 16.16, with texture
// positions a little beyond the texture on every side and vertex colours.
inline void RandomTriangle(std::mt19937& random, int width, int height, int textureWidth, int textureHeight,
                           Jorl::SpanVertex* out)
{
    for (int k = 0; k < 3; ++k) {
        Jorl::SpanVertex& v = out[k];
        // Whole and half pixels now and then, so ties and exact edges occur.
        auto coordinate = [&](int extent) {
            const uint32_t pick = random() % 4;
            const int32_t whole = int32_t(random() % uint32_t(extent + 1)) << 16;
            if (pick == 0)
                return whole;
            if (pick == 1)
                return std::min(whole + 0x8000, extent << 16);
            return int32_t(random() % (uint32_t(extent) << 16));
        };
        v.x = coordinate(width);
        v.y = coordinate(height);
        v.u = int32_t(random() % uint32_t((textureWidth + 2) << 16)) - 0x10000;
        v.v = int32_t(random() % uint32_t((textureHeight + 2) << 16)) - 0x10000;
        const uint32_t c = RandomColor(random);
        v.a = int32_t(c >> 24) << 16;
        v.r = int32_t((c >> 16) & 255) << 16;
        v.g = int32_t((c >> 8) & 255) << 16;
        v.b = int32_t(c & 255) << 16;
    }
}

inline Jorl::SpanColor RandomSpanColor(std::mt19937& random)
{
    const uint32_t c = RandomColor(random);
    return Jorl::SpanColor{int32_t(c >> 24), int32_t((c >> 16) & 255), int32_t((c >> 8) & 255), int32_t(c & 255)};
}

} // namespace RasterTest

namespace RasterTest {

// Puts a spy in every table entry for the test's length and records which
// entries were called, in order.
class SpyTable {
public:
    SpyTable()
    {
        Jorl::InitSpanFillers();
        std::copy(std::begin(Jorl::SpanFillerTable), std::end(Jorl::SpanFillerTable), mSaved);
        Install(std::make_index_sequence<Jorl::kSpanFillerCount>());
        Calls().clear();
    }
    ~SpyTable() { std::copy(std::begin(mSaved), std::end(mSaved), Jorl::SpanFillerTable); }

    static std::vector<int>& Calls()
    {
        static std::vector<int> calls;
        return calls;
    }

private:
    template <int kIndex>
    static void Spy(const Jorl::SpanVertex*, uint8_t*, int32_t, const Jorl::SpanTexture*, const Jorl::SpanColor*)
    {
        Calls().push_back(kIndex);
    }
    template <size_t... kIndices>
    static void Install(std::index_sequence<kIndices...>)
    {
        ((Jorl::SpanFillerTable[kIndices] = &Spy<int(kIndices)>), ...);
    }

    Jorl::SpanFiller mSaved[Jorl::kSpanFillerCount];
};

} // namespace RasterTest
