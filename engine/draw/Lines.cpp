/*
 * Draws one-pixel lines onto locked display surfaces and memory images, in normal and additive
 * modes. Each public entry rejects a line with an end point outside the view, clamps the colour to
 * 0..255, and gives StepLine a per-pixel lambda; StepLine decides which pixels are visited. For
 * surfaces, WithLoops picks the pixel format and calls a kernel templated on it. Memory lines work
 * directly on fixed 0xAARRGGBB masks.
 */
#include "engine/draw/Lines.h"

#include "engine/draw/PixelFormats.h"

namespace Jorl::Draw {

namespace {

// Each coordinate must lie strictly between -1 and the size. For width 10, x = -0.5 passes while
// -1.0 and 10.0 fail. NaN fails every comparison, so such a line is never drawn.
bool Inside(double x1, double y1, double x2, double y2, int width, int height)
{
    auto in = [](double v, int size) { return v > -1.0 && v < double(size); };
    return in(x1, width) && in(x2, width) && in(y1, height) && in(y2, height);
}

template <typename Format>
void LineNormal(const SurfaceView& view, double x1, double y1, double x2, double y2, const Color& c, Format f)
{
    using Pixel = typename Format::Pixel;
    const uint32_t a = uint32_t(c.mAlpha);
    auto at = [&](int x, int y) -> Pixel& { return PixelRow<Format>(view, y)[x]; };
    // An opaque colour is computed once and stored at every step. The rounding term is half the
    // mask, so red 255 on Xrgb8888 gives ((255 x 0xFF0000 + 0x7F8000) >> 8) & 0xFF0000 = 0xFE0000,
    // which is 254.
    if (a == 255) {
        const Pixel value = Pixel(ScaleToMask(c.mRed, f.R(), f.R() >> 1) | ScaleToMask(c.mGreen, f.G(), f.G() >> 1) |
                                  ScaleToMask(c.mBlue, f.B(), f.B() >> 1));
        StepLine(x1, y1, x2, y2, true, [&](int x, int y) { at(x, y) = value; });
        return;
    }
    // A translucent source is premultiplied by alpha with rounding, e.g. (200 x 128 + 128) >> 8 =
    // 100. KeepPart then scales each destination channel by (256 - a) / 256. Every part is masked
    // to its own channel before the parts are added.
    const uint32_t source = ScaleToMask((uint32_t(c.mRed) * a + 128) >> 8, f.R(), f.R() >> 1) +
                            ScaleToMask((uint32_t(c.mGreen) * a + 128) >> 8, f.G(), f.G() >> 1) +
                            ScaleToMask((uint32_t(c.mBlue) * a + 128) >> 8, f.B(), f.B() >> 1);
    StepLine(x1, y1, x2, y2, true, [&](int x, int y) {
        Pixel& p = at(x, y);
        const uint32_t d = p;
        p = Pixel(source + KeepPart(d, f.R(), a, f.R() >> 1) + KeepPart(d, f.G(), a, f.G() >> 1) +
                  KeepPart(d, f.B(), a, f.B() >> 1));
    });
}

template <typename Format>
void LineAdditive(const SurfaceView& view, const DisplayChannels& ch, double x1, double y1, double x2, double y2,
                  const Color& c, Format f)
{
    using Pixel = typename Format::Pixel;
    const uint32_t a = uint32_t(c.mAlpha);
    // Each term is weighted by alpha and cut down to the channel's width. For example, red 200 at
    // alpha 255 on a 5-bit channel adds 200 >> 3 = 25.
    const uint32_t sr = AdditiveTerm(c.mRed, a, ch.red), sg = AdditiveTerm(c.mGreen, a, ch.green),
                   sb = AdditiveTerm(c.mBlue, a, ch.blue);
    // The 32-bit additive line was never given the start correction.
    StepLine(x1, y1, x2, y2, sizeof(Pixel) == 2, [&](int x, int y) {
        Pixel& p = PixelRow<Format>(view, y)[x];
        p = Pixel(AddSaturated(p, f, ch, sr, sg, sb));
    });
}

} // namespace

void SurfaceDrawLine(const SurfaceView& view, double x1, double y1, double x2, double y2, const Color& color,
                     Loops loops)
{
    if (!Inside(x1, y1, x2, y2, view.width, view.height))
        return;
    const Color c = Clamped(color);
    WithLoops(view, loops, [&](auto format) { LineNormal(view, x1, y1, x2, y2, c, format); });
}

void SurfaceDrawLineAdditive(const SurfaceView& view, const DisplayChannels& channels, double x1, double y1,
                             double x2, double y2, const Color& color, Loops loops)
{
    // ChannelsFit makes sure each mask matches its shift and width. Without that check, a channel
    // value plus its term could index past the clamp table.
    if (!Inside(x1, y1, x2, y2, view.width, view.height) || !ChannelsFit(view, channels))
        return;
    const Color c = Clamped(color);
    WithLoops(view, loops, [&](auto format) { LineAdditive(view, channels, x1, y1, x2, y2, c, format); });
}

void MemoryDrawLine(const MemoryView& view, double x1, double y1, double x2, double y2, const Color& color)
{
    if (!view.pixels || !Inside(x1, y1, x2, y2, view.width, view.height))
        return;
    const Color c = Clamped(color);
    const uint32_t a = uint32_t(c.mAlpha);
    auto at = [&](int x, int y) -> uint32_t& { return view.Row(y)[x]; };
    if (a == 255) {
        const uint32_t value = 0xFF000000u | ScaleToMask(c.mRed, 0xFF0000, 0x7F8000) |
                               ScaleToMask(c.mGreen, 0xFF00, 0x7F80) | ScaleToMask(c.mBlue, 0xFF, 0x7F);
        StepLine(x1, y1, x2, y2, true, [&](int x, int y) { at(x, y) = value; });
        return;
    }
    // Setting 0xFF000000 in the source makes every written pixel opaque. KeepPart only keeps the
    // colour bits, so the old alpha drops out.
    const uint32_t source = 0xFF000000u | (ScaleToMask((uint32_t(c.mRed) * a + 128) >> 8, 0xFF0000, 0x7F8000) +
                                           ScaleToMask((uint32_t(c.mGreen) * a + 128) >> 8, 0xFF00, 0x7F80) +
                                           ScaleToMask((uint32_t(c.mBlue) * a + 128) >> 8, 0xFF, 0x7F));
    StepLine(x1, y1, x2, y2, true, [&](int x, int y) {
        uint32_t& p = at(x, y);
        const uint32_t d = p;
        p = source + KeepPart(d, 0xFF0000, a, 0x7F8000) + KeepPart(d, 0xFF00, a, 0x7F80) + KeepPart(d, 0xFF, a, 0x7F);
    });
}

void MemoryDrawLineAdditive(const MemoryView& view, const uint8_t* clamp, double x1, double y1, double x2,
                            double y2, const Color& color)
{
    if (!view.pixels || !Inside(x1, y1, x2, y2, view.width, view.height))
        return;
    const Color c = Clamped(color);
    const uint32_t a = uint32_t(c.mAlpha);
    // These terms stay at full byte width, so a sum can reach 510. The clamp table brings it back
    // into range.
    const uint32_t sr = uint32_t(c.mRed) * a / 255, sg = uint32_t(c.mGreen) * a / 255,
                   sb = uint32_t(c.mBlue) * a / 255;
    StepLine(x1, y1, x2, y2, false, [&](int x, int y) {
        uint32_t& p = view.Row(y)[x];
        // A line's pixels become opaque, whatever the mode.
        p = 0xFF000000u | AddSaturatedMemory(p, clamp, sr, sg, sb);
    });
}

} // namespace Jorl::Draw
