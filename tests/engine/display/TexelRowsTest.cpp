// The row conversions of texture uploads and the alpha scan of memory
// images give, in each of their SIMD forms, exactly what the
// one-pixel-at-a-time rules give: every format, every length that leaves
// a tail, every alpha placed anywhere.
#include "engine/display/TexelRows.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

// Runs the body with every form the processor has, then capped at the
// 32-byte forms, then with the baseline only.
template <typename Body>
void InEveryForm(Body body)
{
    for (CpuForms forms : {CpuForms::All, CpuForms::Avx2, CpuForms::Baseline}) {
        SCOPED_TRACE(forms == CpuForms::All ? "every form" : forms == CpuForms::Avx2 ? "32-byte forms" : "baseline");
        LimitCpuForms(forms);
        body();
    }
    LimitCpuForms(CpuForms::All);
}

std::vector<uint8_t> Reference(const std::vector<uint32_t>& pixels, TextureFormat format)
{
    std::vector<uint8_t> out;
    for (uint32_t p : pixels) {
        if (format == TEXTUREFORMAT_A8R8G8B8) {
            out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
        } else {
            const uint16_t t = format == TEXTUREFORMAT_R5G6B5 ? PixelTo565(p) : PixelTo4444(p);
            out.insert(out.end(), {uint8_t(t), uint8_t(t >> 8)});
        }
    }
    return out;
}

} // namespace

TEST(TexelRows, EveryFormatAndLengthGivesTheRuleTexels)
{
    // The rules on one pixel, as the 3-D device's formats define them.
    EXPECT_EQ(PixelTo565(0x80FF8040u), 0xFC08u);
    EXPECT_EQ(PixelTo4444(0x80FF8040u), 0x8F84u);
    std::mt19937 random(7);
    InEveryForm([&] {
        for (TextureFormat format : {TEXTUREFORMAT_A8R8G8B8, TEXTUREFORMAT_R5G6B5, TEXTUREFORMAT_A4R4G4B4}) {
            for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 100}) {
                std::vector<uint32_t> pixels(static_cast<size_t>(count));
                for (uint32_t& p : pixels)
                    p = random();
                const int bytes = format == TEXTUREFORMAT_A8R8G8B8 ? 4 : 2;
                std::vector<uint8_t> texels(size_t(count) * size_t(bytes) + 8, 0xEE);
                PixelsToTexels(pixels.data(), texels.data(), count, format);
                EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.end() - 8), Reference(pixels, format))
                    << "format " << format << " count " << count;
                EXPECT_EQ(texels.back(), 0xEE) << "nothing written past the row";
            }
        }
    });
}

TEST(TexelRows, PaletteIndicesTakeTheirColours)
{
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = 0x01000000u * uint32_t(255 - i) + 0x00010203u * uint32_t(i);
    const std::vector<uint8_t> indices = {0, 5, 255, 128, 7, 7};
    std::vector<uint32_t> colours;
    for (uint8_t i : indices)
        colours.push_back(palette[i]);
    for (TextureFormat format : {TEXTUREFORMAT_A8R8G8B8, TEXTUREFORMAT_R5G6B5, TEXTUREFORMAT_A4R4G4B4}) {
        std::vector<uint8_t> texels(indices.size() * 4);
        PaletteTexels(palette.data(), format).Convert(indices.data(), texels.data(), int(indices.size()));
        const std::vector<uint8_t> expected = Reference(colours, format);
        EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + long(expected.size())), expected) << format;
    }
    std::vector<uint8_t> eight(indices.size());
    PaletteTexels(palette.data(), TEXTUREFORMAT_P8).Convert(indices.data(), eight.data(), int(indices.size()));
    EXPECT_EQ(eight, indices);
}

// The scan that decides between the opaque 5-6-5 textures and those with
// alpha: one odd pixel anywhere in a picture of any size is found.
TEST(TexelRows, AlphaScanFindsOnePixelAnywhere)
{
    InEveryForm([] {
        for (size_t count : {1u, 63u, 64u, 65u, 200u, 1000u}) {
            for (uint32_t odd : {0x00000000u, 0x01FFFFFFu, 0xFE123456u, 0x80000000u}) {
                for (size_t at : {size_t(0), count / 2, count - 1}) {
                    std::vector<uint32_t> pixels(count, 0xFF336699u);
                    pixels[at] = odd;
                    MemoryImage image(nullptr);
                    image.AssignPixels(pixels.data(), int(count), 1, true);
                    const bool transparent = odd < 0x01000000u;
                    EXPECT_EQ(image.mHasTransparency, transparent) << count << " " << odd << " at " << at;
                    EXPECT_EQ(image.mHasAlpha, !transparent) << count << " " << odd << " at " << at;
                }
            }
            std::vector<uint32_t> opaque(count, 0xFF000000u);
            MemoryImage image(nullptr);
            image.AssignPixels(opaque.data(), int(count), 1, true);
            EXPECT_FALSE(image.mHasTransparency || image.mHasAlpha) << count;
        }
    });
}

// Pixels written as the words a texture shows (the SDL device's buffer)
// give, in both forms, what converting to texels and widening them gives,
// and the scan on the way finds what the memory image's scan finds: every
// length that leaves a tail, one odd alpha anywhere among opaque pixels.
TEST(TexelRows, TexelWordsAreTheWidenedTexelsAndScanTheirAlpha)
{
    std::mt19937 random(11);
    InEveryForm([&] {
        for (TextureFormat format : {TEXTUREFORMAT_A8R8G8B8, TEXTUREFORMAT_R5G6B5}) {
            for (int count : {1, 3, 4, 7, 8, 9, 15, 16, 17, 33, 100, 127, 128, 200}) {
                for (uint32_t odd : {0xFF000000u, 0x00000000u, 0x01FFFFFFu, 0xFEFFFFFFu, 0x80000000u}) {
                    for (int at : {0, count / 2, count - 1}) {
                        std::vector<uint32_t> pixels(static_cast<size_t>(count));
                        for (uint32_t& p : pixels)
                            p = random() | 0xFF000000u;
                        pixels[size_t(at)] = odd | (random() & 0xFFFFFFu);
                        std::vector<uint8_t> texels(static_cast<size_t>(count) * 4);
                        PixelsToTexels(pixels.data(), texels.data(), count, format);
                        std::vector<uint32_t> want(static_cast<size_t>(count));
                        TexelsToArgb(texels.data(), format, nullptr, count, want.data());
                        bool transparent = false, partial = false;
                        ScanAlpha(pixels.data(), pixels.size(), transparent, partial);

                        std::vector<uint32_t> words(static_cast<size_t>(count) + 1, 0xEEEEEEEEu), plain = words;
                        AlphaFound found;
                        PixelsToTexelWords(pixels.data(), words.data(), count, format, &found);
                        PixelsToTexelWords(pixels.data(), plain.data(), count, format);
                        SCOPED_TRACE(testing::Message() << "format " << format << " count " << count << " odd "
                                                        << std::hex << odd << " at " << std::dec << at);
                        EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.end() - 1), want);
                        EXPECT_EQ(words, plain);
                        EXPECT_EQ(words.back(), 0xEEEEEEEEu) << "nothing written past the row";
                        EXPECT_EQ(found.transparent, transparent);
                        EXPECT_EQ(found.partial, partial);
                    }
                }
            }
        }
    });
    // Every 5-6-5 texel, with random bits below the kept ones.
    std::vector<uint32_t> every(65536 + 5);
    for (size_t i = 0; i < every.size(); ++i) {
        const uint32_t t = uint32_t(i) & 0xFFFFu;
        every[i] = (random() & 0xFF070307u) | (t & 0xF800u) << 8 | (t & 0x07E0u) << 5 | (t & 0x001Fu) << 3;
    }
    std::vector<uint8_t> texels(every.size() * 2);
    PixelsToTexels(every.data(), texels.data(), int(every.size()), TEXTUREFORMAT_R5G6B5);
    std::vector<uint32_t> want(every.size()), words(every.size());
    TexelsToArgb(texels.data(), TEXTUREFORMAT_R5G6B5, nullptr, int(every.size()), want.data());
    InEveryForm([&] {
        PixelsToTexelWords(every.data(), words.data(), int(every.size()), TEXTUREFORMAT_R5G6B5);
        EXPECT_EQ(words, want);
    });
    // Found flags stay set across rows.
    const uint32_t opaque[3] = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    uint32_t three[3];
    AlphaFound found{true, true};
    PixelsToTexelWords(opaque, three, 3, TEXTUREFORMAT_R5G6B5, &found);
    EXPECT_TRUE(found.transparent && found.partial);
}

// A scan offered by an upload stands in for the image's own scan only while
// the pixels are the ones it read.
TEST(TexelRows, OfferedAlphaScanIsTakenOnlyForThePixelsItRead)
{
    const std::vector<uint32_t> opaque(70, 0xFF102030u);
    MemoryImage image(nullptr);
    image.AssignPixels(opaque.data(), 70, 1, false);
    image.OfferAlphaScan(true, false); // not what the pixels say: shows which was taken
    image.ScanAlphaFlags();
    EXPECT_TRUE(image.mHasTransparency);
    EXPECT_FALSE(image.mBitsChanged);

    image.OfferAlphaScan(false, true);
    image.GetPixels()[3] = 0x00000000u;
    image.MarkBitsChanged();
    image.ScanAlphaFlags();
    EXPECT_TRUE(image.mHasTransparency) << "a stale offer is dropped and the pixels scanned";
    EXPECT_FALSE(image.mHasAlpha);
}
