// Rotated and stretched blits of a 256 x 256 sprite (an opaque disc with a
// soft rim on a transparent ground, a fine check in its blue) onto a 1024 x 768 picture, in Mpixel/s
// of destination area, each beside pixman compositing the same
// premultiplied picture onto a buffer of the same format and contents,
// sampled where ours samples (PixmanPlacement.h):
// - rotated: the rotated blit's four-texel filter beside pixman's bilinear,
//   onto memory (a8r8g8b8), 8-8-8 and 5-6-5;
// - matrix: the matrix blit through the rasteriser, unfiltered beside
//   pixman's nearest (the texels' alphas stepped as the rasteriser steps
//   them: the same pixels) and filtered beside its bilinear (where ours
//   steps each pixel's mixed alpha and so blends fewer: the closing table
//   says so under the figure);
// - stretched, quick: nearest texels, growing (to 400 x 300) and shrinking
//   (to 100 x 75), beside pixman's nearest scaling;
// - stretched, smooth: the two-pass filter into memory beside pixman's
//   separable box convolution shrinking (the same area average) and its
//   bilinear filter growing (the same interpolation).
#include <pixman.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/DisplayChannels.h"
#include "bench/Harness.h"
#include "bench/PixmanForms.h"
#include "bench/PixmanPlacement.h"
#include "engine/draw/Rotated.h"
#include "engine/draw/Stretched.h"
#include "engine/image/MemoryImage.h"
#include "engine/image/NativeDisplay.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Matrix3x3.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 768, kSprite = 256;
constexpr double kAngle = 0.5;

struct Target {
    const char* name;
    uint32_t bits, r, g, b;
    pixman_format_code_t pixman;
    int32_t rasterFormat;
    bool memory; // a memory image's pixels rather than a surface
    Bench::Layout layout;
};

const Target kTargets[] = {
    {"argb8888", 32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_a8r8g8b8, 0x8888, true, Bench::Layout::Argb},
    {"xrgb8888", 32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8, 0x888, false, Bench::Layout::Xrgb},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, PIXMAN_r5g6b5, 0x565, false, Bench::Layout::Rgb565},
};

std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> out(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double r = std::hypot(x + 0.5 - kSprite / 2.0, y + 0.5 - kSprite / 2.0) / (kSprite / 2.0);
            const uint32_t a = r < 0.8 ? 255 : r < 1.0 ? uint32_t((1.0 - r) * 5 * 255) : 0;
            // A fine check in blue: a filter that samples elsewhere shows.
            out[size_t(y) * kSprite + size_t(x)] = a << 24 | uint32_t(x * 255 / kSprite) << 16 |
                                                   uint32_t(y * 255 / kSprite) << 8 | ((x ^ y) & 2 ? 0xC0u : 0x40u);
        }
    return out;
}

// Ours and pixman's destinations apart, from the same opaque start; the
// sprite in ours' forms and pixman's.
struct Fixture {
    const Target& target;
    std::vector<uint32_t> ours, theirs;
    Draw::SurfaceView view;
    Draw::MemoryView memory;
    NativeDisplay display;
    Bench::ChannelTables tables;
    MemoryImage sprite{nullptr};
    std::vector<uint32_t> premultiplied;
    Draw::BlitSource colours, displayWords;
    pixman_image_t* destination;
    pixman_image_t* source = nullptr;
    Bench::Placement at;

    explicit Fixture(const Target& t)
        : target(t), ours(size_t(kWidth) * kHeight), theirs(ours.size()), tables(t.r, t.g, t.b)
    {
        Reset();
        const int pitch = kWidth * int(t.bits / 8);
        view = Draw::SurfaceView{reinterpret_cast<uint8_t*>(ours.data()), pitch, kWidth, kHeight, t.bits, t.r, t.g, t.b};
        memory = Draw::MemoryView{ours.data(), kWidth, kHeight};
        display.SetPixelFormat(t.bits, t.r, t.g, t.b);
        const std::vector<uint32_t> pixels = SpritePixels();
        sprite.AssignPixels(pixels.data(), kSprite, kSprite, true);
        premultiplied = Bench::PremultipliedWords(pixels.data(), pixels.size());
        colours = sprite.ColourForms(false);
        displayWords = sprite.DisplayForms(&display, false, false);
        destination = pixman_image_create_bits(t.pixman, kWidth, kHeight, theirs.data(), pitch);
    }
    ~Fixture()
    {
        pixman_image_unref(destination);
        if (source)
            pixman_image_unref(source);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void Reset()
    {
        std::fill(ours.begin(), ours.end(), 0xFF406080u);
        std::fill(theirs.begin(), theirs.end(), 0xFF406080u);
    }

    // pixman's side of a call on a picture of the whole destination.
    void Place(const Bench::DrawCall& call)
    {
        Bench::Placement::Of(call, kWidth, kHeight, at);
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, premultiplied.data(), kSprite * 4);
        SetSource();
    }
    // The picture pixman reads, its transform and filter as placed.
    void SetSource()
    {
        pixman_image_set_transform(source, &at.transform);
        pixman_image_set_filter(source, at.filter, at.kernel.data(), int(at.kernel.size()));
    }
    // The rasteriser's own steps on each texel's alpha, for a nearest
    // blit: from 240 up a texel is written opaque, 8 and below it is
    // skipped. pixman is handed the picture so, to draw the same pixels.
    void SnapAlphas(const std::vector<uint32_t>& pixels)
    {
        const std::vector<uint32_t> snapped = Bench::AlphaStepped(pixels.data(), pixels.size());
        premultiplied = Bench::PremultipliedWords(snapped.data(), snapped.size());
        pixman_image_unref(source);
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, premultiplied.data(), kSprite * 4);
        SetSource();
    }

    void Composite()
    {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, destination, at.x, at.y, 0, 0, at.x, at.y, at.w,
                                 at.h);
    }

    Bench::Work Work(std::function<void()> draw, const Bench::Tolerance& tolerance, std::shared_ptr<Fixture> self)
    {
        Bench::Work w;
        w.ours = std::move(draw);
        w.anchor = [this] { Composite(); };
        w.reset = [this] { Reset(); };
        const int pitch = view.pitch;
        w.oursPicture = [this, pitch] { return Bench::Picture{ours.data(), kWidth, kHeight, pitch, target.layout}; };
        w.anchorPicture = [this, pitch] {
            return Bench::Picture{theirs.data(), kWidth, kHeight, pitch,
                                  target.memory ? Bench::Layout::Premultiplied : target.layout};
        };
        w.tolerance = tolerance;
        w.units = double(at.w) * double(at.h);
        w.keep = std::move(self);
        return w;
    }
};

const Bench::Tolerance kBilinear{6, 0.01, "rounding of the two filters' weights (ours 16-bit, pixman 7-bit); "
                                          "the rim, where ours leaves pixels short of four texels"};

// The sprite turned about its middle, centred on the picture.
Bench::Work Rotated(const Target& t)
{
    auto f = std::make_shared<Fixture>(t);
    const Draw::RotatedPlace place{Rect(0, 0, kSprite, kSprite), float(kWidth / 2 - kSprite / 2),
                                   float(kHeight / 2 - kSprite / 2), kAngle, kSprite / 2.0f, kSprite / 2.0f};
    DoubleRect area;
    Draw::RotatedArea(place, Rect(0, 0, kWidth, kHeight), area);
    Bench::DrawCall call;
    call.kind = Bench::DrawCall::Kind::Rotated, call.sourceRect = place.part, call.clip = Rect(0, 0, kWidth, kHeight);
    call.x = place.x, call.y = place.y, call.angle = kAngle, call.centreX = place.centreX, call.centreY = place.centreY;
    f->Place(call);
    Fixture* x = f.get();
    return x->Work(
        [x, place, area] {
            if (x->target.memory)
                Draw::MemoryBlitRotated(x->memory, Draw::DefaultAdditiveClamp(), x->colours, place, area, WhiteColor,
                                        false);
            else
                Draw::SurfaceBlitRotated(x->view, x->tables.Get(), x->colours, place, area, WhiteColor, false, true);
        },
        x->target.bits == 16 ? Bench::Tolerance{2, 0.01, "rounding in the 16-bit channels; the rim"} : kBilinear, f);
}

// The matrix blit: the sprite turned about its middle, through the rasteriser.
Bench::Work Matrix(const Target& t, bool smooth)
{
    InitSpanFillers();
    auto f = std::make_shared<Fixture>(t);
    Matrix3x3 matrix;
    matrix.RotateRadians(float(kAngle));
    Bench::DrawCall call;
    call.kind = Bench::DrawCall::Kind::Matrix, call.sourceRect = Rect(0, 0, kSprite, kSprite);
    call.clip = Rect(0, 0, kWidth, kHeight), call.x = kWidth / 2.0f, call.y = kHeight / 2.0f, call.matrix = matrix;
    call.smooth = smooth;
    f->Place(call);
    Fixture* x = f.get();
    // Nearest, the steps fall on whole texels: pixman gets the texels as
    // they step, and the same work is compared within rounding. Filtered,
    // they fall on each pixel's mixed alpha, which pixman cannot be given:
    // ours then writes the rim's pixels from 240 up unblended and leaves
    // those of 8 and below, where pixman blends every one.
    if (!smooth)
        x->SnapAlphas(SpritePixels());
    auto scratch = std::make_shared<MemoryImage>(nullptr);
    return x->Work(
        [x, matrix, smooth, scratch] {
            scratch->BitsBlitMatrix(&x->sprite, kWidth / 2.0f, kHeight / 2.0f, matrix, Rect(0, 0, kWidth, kHeight),
                                    WhiteColor, 0, Rect(0, 0, kSprite, kSprite), x->view.pixels, x->view.pitch,
                                    x->target.rasterFormat, smooth);
        },
        smooth ? Bench::Tolerance{16, 0.01,
                                  "less work on ours' side: the rasteriser writes a mixed alpha from 240 up opaque "
                                  "and skips 8 and below, where pixman blends; weights divided by 256; the rim"}
               : Bench::Tolerance{4, 0.0005,
                                  "rounding of the blend; a texel edge met exactly may fall either side (a few "
                                  "hundred pixels along the picture's diagonal edges)"},
        f);
}

Rect StretchedRect(bool grow)
{
    const int w = grow ? 400 : 100, h = grow ? 300 : 75;
    return Rect(kWidth / 2 - w / 2, kHeight / 2 - h / 2, w, h);
}

Bench::Work Stretch(const Target& t, bool grow, bool quick)
{
    auto f = std::make_shared<Fixture>(t);
    const Rect at = StretchedRect(grow);
    Draw::StretchPlace place;
    Draw::ClipStretch(Rect(0, 0, kSprite, kSprite), Rect(0, 0, kWidth, kHeight), at, false, false, place);
    Bench::DrawCall call;
    call.kind = Bench::DrawCall::Kind::Stretched, call.sourceRect = Rect(0, 0, kSprite, kSprite);
    call.destRect = at, call.clip = Rect(0, 0, kWidth, kHeight), call.quick = quick;
    f->Place(call);
    Fixture* x = f.get();
    if (!quick)
        return x->Work(
            [x, place] {
                Draw::MemoryStretchSmooth(x->memory, Draw::DefaultAdditiveClamp(), x->colours, place, WhiteColor,
                                          false);
            },
            {6, 0, "rounding (ours filters straight colours and shifts where pixman filters premultiplied ones "
                   "and divides)"},
            f);
    return x->Work(
        [x, place] {
            if (x->target.memory)
                Draw::MemoryStretchQuick(x->memory, Draw::DefaultAdditiveClamp(), x->colours, place, WhiteColor,
                                         false);
            else
                Draw::SurfaceStretchQuick(x->view, x->tables.Get(), x->displayWords, place, WhiteColor, false);
        },
        x->target.bits == 16 ? Bench::Tolerance{2, 0, "rounding in the 16-bit channels"}
                             : Bench::Tolerance{4, 0.004, "rounding (ours shifts by 256 where pixman divides by "
                                                          "255; ours steps its positions in doubles, so a texel "
                                                          "edge met exactly may fall either side)"},
        f);
}

const int kRegistered = [] {
    for (const Target& target : kTargets) {
        const Target* t = &target;
        const std::string name = t->name;
        Bench::Register({"Rotated/" + name, "Rotated blit, bilinear, " + name, "pixman", 1.0,
                         [t](bool) { return Rotated(*t); }});
        Bench::Register({"MatrixNearest/" + name, "Matrix blit, turned, nearest, " + name, "pixman", 1.0,
                         [t](bool) { return Matrix(*t, false); }});
        Bench::Register({"MatrixBilinear/" + name, "Matrix blit, turned, bilinear, " + name, "pixman", 1.0,
                         [t](bool) { return Matrix(*t, true); }});
        for (bool grow : {true, false})
            Bench::Register({"StretchQuick/" + name + (grow ? "/grow" : "/shrink"),
                             "Quick stretch, " + std::string(grow ? "growing, " : "shrinking, ") + name, "pixman", 1.0,
                             [t, grow](bool) { return Stretch(*t, grow, true); }});
    }
    for (bool grow : {true, false})
        Bench::Register({std::string("StretchSmooth/") + (grow ? "grow" : "shrink"),
                         std::string("Smooth stretch, ") + (grow ? "growing (bilinear)" : "shrinking (box)"), "pixman",
                         1.0, [grow](bool) { return Stretch(kTargets[0], grow, false); }});
    return 0;
}();

} // namespace
