// The derived forms of a memory image: premultiplied display-format words,
// the run-length tables and the palette form.
#include <algorithm>
#include <array>

#include "engine/image/MemoryImage.h"
#include "engine/image/NativeDisplay.h"

namespace Jorl {

namespace {

// Premultiplies one ARGB word and packs its colour into the display's
// channels, keeping each channel's top bits; the alpha byte stays on top.
class DisplayPacker {
public:
    explicit DisplayPacker(const NativeDisplay& d)
        : mRed{d.mRedMask, 24 - std::min<uint32_t>(d.mRedBits, 8), d.mRedShift},
          mGreen{d.mGreenMask, 16 - std::min<uint32_t>(d.mGreenBits, 8), d.mGreenShift},
          mBlue{d.mBlueMask, 8 - std::min<uint32_t>(d.mBlueBits, 8), d.mBlueShift}
    {
    }

    uint32_t operator()(uint32_t v) const
    {
        const uint64_t h = (v >> 24) + 1;
        return (v & 0xFF000000u) | Part(mRed, ((v & 0xFF0000) * h) >> 8) |
               Part(mGreen, ((v & 0xFF00) * h) >> 8) | Part(mBlue, ((v & 0xFF) * h) >> 8);
    }

private:
    struct Channel {
        uint64_t mask;
        uint32_t down;
        uint32_t shift;
    };
    static uint32_t Part(const Channel& c, uint64_t premultiplied)
    {
        return uint32_t(((premultiplied >> c.down) << c.shift) & c.mask);
    }

    Channel mRed, mGreen, mBlue;
};

// Fills one byte per pixel with the length of the rest of its run of equal
// kind within the row, capped at 255.
template <typename KindOf>
void BuildRunLengths(uint8_t* out, int width, int height, KindOf kindOf)
{
    for (int y = 0; y < height; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        int run = 0;
        int nextKind = -1;
        for (int x = width - 1; x >= 0; --x) {
            const int kind = kindOf(rowStart + size_t(x));
            run = (kind == nextKind) ? run + 1 : 1;
            nextKind = kind;
            out[rowStart + size_t(x)] = uint8_t(std::min(run, 255));
        }
    }
}

// Two numbers a row: the first column where `in` holds and the column after
// the last, or 0 and 0 where it holds nowhere.
template <typename In>
void BuildRowSpans(int32_t* out, int width, int height, In in)
{
    for (int y = 0; y < height; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        int first = 0, end = 0;
        for (int x = width - 1; x >= 0; --x) {
            if (in(rowStart + size_t(x))) {
                first = x;
                if (end == 0)
                    end = x + 1;
            }
        }
        out[2 * y] = first;
        out[2 * y + 1] = end;
    }
}

int AlphaKind(uint32_t word)
{
    const uint32_t alpha = word >> 24;
    return alpha == 0 ? 0 : (alpha == 255 ? 1 : 2);
}

} // namespace

uint32_t* MemoryImage::GetDisplayAlphaData(NativeDisplay* display)
{
    mFormsUsedInPeriod = sFormsPeriod;
    if (mDisplayFormatData)
        return mDisplayFormatData.get();
    if (!display)
        return nullptr;
    ScanAlphaFlags();
    const DisplayPacker pack(*display);
    if (mPalette) {
        auto data = std::make_unique<uint32_t[]>(kPaletteSize);
        for (int i = 0; i < kPaletteSize; ++i)
            data[i] = pack(mPalette[i]);
        mDisplayFormatData = std::move(data);
    } else {
        const uint32_t* pixels = GetPixels();
        if (!pixels)
            return nullptr; // a display image whose picture cannot be read
        const size_t count = GetPixelCount();
        auto data = std::make_unique<uint32_t[]>(count);
        for (size_t i = 0; i < count; ++i)
            data[i] = pack(pixels[i]);
        mDisplayFormatData = std::move(data);
    }
    return mDisplayFormatData.get();
}

uint8_t* MemoryImage::GetRunLengthAlphaData()
{
    mFormsUsedInPeriod = sFormsPeriod;
    ScanAlphaFlags();
    if (mRunLengthAlphaData)
        return mRunLengthAlphaData.get();
    const size_t count = GetPixelCount();
    auto data = std::make_unique<uint8_t[]>(count);
    // The alpha byte is the same in every form, so read whichever holds the
    // picture without converting it.
    if (mPixels) {
        const uint32_t* pixels = mPixels.get();
        BuildRunLengths(data.get(), mWidth, mHeight, [&](size_t i) { return AlphaKind(pixels[i]); });
    } else if (mPalette && mPaletteIndices) {
        const uint32_t* palette = mPalette.get();
        const uint8_t* indices = mPaletteIndices.get();
        BuildRunLengths(data.get(), mWidth, mHeight, [&](size_t i) { return AlphaKind(palette[indices[i]]); });
    } else if (mDisplayFormatData) {
        const uint32_t* words = mDisplayFormatData.get();
        BuildRunLengths(data.get(), mWidth, mHeight, [&](size_t i) { return AlphaKind(words[i]); });
    } else {
        const uint32_t* pixels = GetPixels();
        if (!pixels)
            return nullptr;
        BuildRunLengths(data.get(), mWidth, mHeight, [&](size_t i) { return AlphaKind(pixels[i]); });
    }
    mRunLengthAlphaData = std::move(data);
    return mRunLengthAlphaData.get();
}

uint8_t* MemoryImage::GetRunLengthAdditiveData(NativeDisplay* display)
{
    if (mRunLengthAdditiveData)
        return mRunLengthAdditiveData.get();
    const uint32_t* words = GetDisplayAlphaData(display);
    if (!words)
        return nullptr;
    auto data = std::make_unique<uint8_t[]>(GetPixelCount());
    auto spans = std::make_unique<int32_t[]>(size_t(mHeight) * 2);
    auto build = [&](auto lit) {
        BuildRunLengths(data.get(), mWidth, mHeight, [&](size_t i) { return lit(i) ? 1 : 0; });
        BuildRowSpans(spans.get(), mWidth, mHeight, lit);
    };
    if (mPalette && mPaletteIndices) {
        const uint8_t* indices = mPaletteIndices.get();
        build([&](size_t i) { return (words[indices[i]] & 0xFFFFFF) != 0; });
    } else {
        build([&](size_t i) { return (words[i] & 0xFFFFFF) != 0; });
    }
    mRunLengthAdditiveData = std::move(data);
    mAdditiveRowSpans = std::move(spans);
    return mRunLengthAdditiveData.get();
}

const uint32_t* MemoryImage::AlphaWeightedData()
{
    AlphaWeighted& form = mAlphaWeighted;
    // Every change of the picture takes a new stamp; pixels made again from
    // another form (which may differ from the ones the form was made of)
    // are a new array, and dropping them drops the form too.
    if (form.words && form.pixels == mPixels.get() && form.stamp == mContentStamp)
        return form.words.get();
    const size_t count = GetPixelCount();
    if (!mPixels || count == 0)
        return nullptr;
    if (!form.words || form.pixels != mPixels.get()) {
        form.words.reset(new uint32_t[count]);
        form.spans.reset(new int32_t[size_t(mHeight) * 2]);
    }
    Draw::WeighByAlpha(mPixels.get(), count, form.words.get());
    const uint32_t* words = form.words.get();
    BuildRowSpans(form.spans.get(), mWidth, mHeight, [words](size_t i) { return words[i] != 0; });
    form.pixels = mPixels.get();
    form.stamp = mContentStamp;
    return form.words.get();
}

bool MemoryImage::ConvertToPalette()
{
    ScanAlphaFlags();
    if (mPalette)
        return true;
    const uint32_t* pixels = GetPixels();
    if (!pixels)
        return false;
    // Every index is written, or the array is dropped.
    std::unique_ptr<uint8_t[]> indices(new uint8_t[GetPixelCount()]);
    auto palette = std::make_unique<uint32_t[]>(kPaletteSize); // unused entries stay 0
    int colorCount = 0;
    if (!BuildPaletteIndices(pixels, mWidth, mHeight, indices.get(), palette.get(), &colorCount)) {
        mPalettisedWish = false;
        return false;
    }
    mPixels.reset();
    mDisplayFormatData.reset();
    mPalette = std::move(palette);
    mPaletteIndices = std::move(indices);
    mPaletteColorCount = colorCount;
    mPalettisedWish = true;
    return true;
}

bool BuildPaletteIndices(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* palette,
                         int* colorCount)
{
    const size_t count = (width > 0 && height > 0) ? size_t(width) * size_t(height) : 0;
    // Colours met so far, sorted, each with its palette index.
    std::array<uint32_t, 256> sortedColors;
    std::array<uint8_t, 256> sortedIndex;
    int known = 0;
    // Neighbours mostly share a colour (a font sheet is mostly clear): the
    // last one found is tried before the search.
    uint32_t lastColor = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t color = pixels[i];
        if (haveLast && color == lastColor) {
            indices[i] = lastIndex;
            continue;
        }
        uint32_t* end = sortedColors.data() + known;
        uint32_t* at = std::lower_bound(sortedColors.data(), end, color);
        const int pos = int(at - sortedColors.data());
        if (at != end && *at == color) {
            indices[i] = sortedIndex[pos];
            lastColor = color;
            lastIndex = sortedIndex[pos];
            haveLast = true;
            continue;
        }
        if (known == 256)
            return false;
        std::copy_backward(sortedColors.data() + pos, end, end + 1);
        std::copy_backward(sortedIndex.data() + pos, sortedIndex.data() + known, sortedIndex.data() + known + 1);
        sortedColors[pos] = color;
        sortedIndex[pos] = uint8_t(known);
        palette[known] = color;
        indices[i] = uint8_t(known);
        lastColor = color;
        lastIndex = uint8_t(known);
        haveLast = true;
        ++known;
    }
    if (colorCount)
        *colorCount = known;
    return true;
}

} // namespace Jorl
