#pragma once
#include <cstdint>

namespace Jorl {

// Four integer channels 0..255; nothing clamps or masks out-of-range values.
struct Color {
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b) : mRed(r), mGreen(g), mBlue(b), mAlpha(255) {}
    constexpr Color(int r, int g, int b, int a) : mRed(r), mGreen(g), mBlue(b), mAlpha(a) {}
    // From 0xAARRGGBB. A zero alpha byte means "no alpha given": opaque.
    constexpr explicit Color(int packed)
        : mRed((packed >> 16) & 255), mGreen((packed >> 8) & 255), mBlue(packed & 255),
          mAlpha((packed >> 24) & 255)
    {
        if (mAlpha == 0)
            mAlpha = 255;
    }

    static constexpr Color OpaqueFrom(const Color& c) { return Color(c.mRed, c.mGreen, c.mBlue, 255); }

    constexpr uint32_t ToInt() const
    {
        return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }
    constexpr int GetRed() const { return mRed; }
    constexpr int GetGreen() const { return mGreen; }
    constexpr int GetBlue() const { return mBlue; }
    constexpr int GetAlpha() const { return mAlpha; }

    constexpr bool operator==(const Color& o) const
    {
        return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
    }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

// The colour of no modulation: untinted image drawing passes it, and the
// drawing routines treat any other colour as a tint.
inline constexpr Color WhiteColor(255, 255, 255, 255);

} // namespace Jorl
