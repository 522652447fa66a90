#pragma once
// A frame as pixman draws it: our screen image notes every drawing call a
// frame makes on it, and pixman is given the same calls in its best form:
// each picture placed where ours samples it, with the filter ours uses
// (PixmanPlacement.h), and tinted by a real colour multiply in its cheapest
// exact form (PixmanForms.h).
// - Runs of parts of one picture drawn one after another with one colour
//   (the glyphs of a line of text) go through pixman_composite_glyphs with
//   a glyph cache, as a pixman program sets text.
// - An additive blit of a picture without partial alpha adds its colours
//   whatever their alpha (as ours does), so pixman reads it as x8r8g8b8.
// - Ours filters a smooth stretch's channels each on its own, colour
//   unweighted by alpha (a clear texel's black darkens an edge beside it):
//   pixman filters the colours read as x8r8g8b8 through the alpha, filtered
//   alike, as a mask. Where that gives the pixels of a plain premultiplied
//   stretch (the alpha, or the colour, even under each filter's reach),
//   pixman draws the plain stretch, its fast path.
// - A turned picture is drawn by ours only where all four texels of a
//   sample lie in the part: pixman is clipped to the pixels ours draws of
//   an opaque picture as large, so that an edge it would mix with
//   transparency stays as it was.
// pixman's pictures are read from copies of ours, so that nothing its
// set-up does changes the forms our pictures are drawn from.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "bench/Harness.h"
#include "bench/PixmanForms.h"
#include "bench/PixmanPlacement.h"
#include "engine/draw/PixelViews.h"
#include "engine/draw/Rotated.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Matrix3x3.h"

namespace Bench {

// A memory image that notes the calls made on it while recording. A call
// that another makes on the same image (the fractional-position blit goes
// through the rotated one) is part of the outer call.
class RecordingImage : public Jorl::MemoryImage {
public:
    using Kind = DrawCall::Kind;
    using Call = DrawCall;

    RecordingImage() : MemoryImage(nullptr) {}

    bool mRecording = false;
    std::vector<Call> mCalls;

    void FillRect(const Jorl::Rect& rect, const Jorl::Color& color, int drawMode) override
    {
        Call c;
        c.kind = Kind::Fill;
        c.destRect = rect, c.color = color, c.mode = drawMode;
        Note(c, [&] { MemoryImage::FillRect(rect, color, drawMode); });
    }
    void BlitImage(Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect, const Jorl::Color& color,
                   int drawMode) override
    {
        Call c;
        c.kind = Kind::Blit, c.source = source, c.sourceRect = sourceRect;
        c.x = float(x), c.y = float(y), c.color = color, c.mode = drawMode;
        Note(c, [&] { MemoryImage::BlitImage(source, x, y, sourceRect, color, drawMode); });
    }
    void BlitImageMirrored(Jorl::Image* source, int x, int y, const Jorl::Rect& sourceRect, const Jorl::Color& color,
                           int drawMode) override
    {
        Call c;
        c.kind = Kind::Mirrored, c.source = source, c.sourceRect = sourceRect;
        c.x = float(x), c.y = float(y), c.color = color, c.mode = drawMode;
        Note(c, [&] { MemoryImage::BlitImageMirrored(source, x, y, sourceRect, color, drawMode); });
    }
    void BlitImageAtFloat(Jorl::Image* source, float x, float y, const Jorl::Rect& sourceRect,
                          const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode) override
    {
        Call c;
        c.kind = Kind::Rotated, c.source = source, c.sourceRect = sourceRect;
        c.clip = clipRect, c.x = x, c.y = y, c.color = color, c.mode = drawMode;
        Note(c, [&] { MemoryImage::BlitImageAtFloat(source, x, y, sourceRect, clipRect, color, drawMode); });
    }
    void BlitImageRotated(Jorl::Image* source, float x, float y, const Jorl::Rect& sourceRect,
                          const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode, double angle,
                          float centreX, float centreY) override
    {
        Call c;
        c.kind = Kind::Rotated, c.source = source, c.sourceRect = sourceRect;
        c.clip = clipRect, c.x = x, c.y = y, c.color = color, c.mode = drawMode, c.angle = angle;
        c.centreX = centreX, c.centreY = centreY;
        Note(c, [&] {
            MemoryImage::BlitImageRotated(source, x, y, sourceRect, clipRect, color, drawMode, angle, centreX, centreY);
        });
    }
    void BlitImageStretched(Jorl::Image* source, const Jorl::Rect& destRect, const Jorl::Rect& sourceRect,
                            const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode,
                            bool quickStretch) override
    {
        Call c;
        c.kind = Kind::Stretched, c.source = source, c.sourceRect = sourceRect, c.destRect = destRect, c.clip = clipRect;
        c.color = color, c.mode = drawMode, c.quick = quickStretch;
        Note(c, [&] {
            MemoryImage::BlitImageStretched(source, destRect, sourceRect, clipRect, color, drawMode, quickStretch);
        });
    }
    void BlitImageStretchedMirrored(Jorl::Image* source, const Jorl::Rect& destRect, const Jorl::Rect& sourceRect,
                                    const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode,
                                    bool quickStretch) override
    {
        Call c;
        c.kind = Kind::StretchedMirrored, c.source = source, c.sourceRect = sourceRect, c.destRect = destRect, c.clip = clipRect;
        c.color = color, c.mode = drawMode, c.quick = quickStretch;
        Note(c, [&] {
            MemoryImage::BlitImageStretchedMirrored(source, destRect, sourceRect, clipRect, color, drawMode,
                                                    quickStretch);
        });
    }
    void BlitImageMatrix(Jorl::Image* source, float x, float y, const Jorl::Matrix3x3& matrix,
                         const Jorl::Rect& clipRect, const Jorl::Color& color, int drawMode,
                         const Jorl::Rect& sourceRect, bool smooth) override
    {
        Call c;
        c.kind = Kind::Matrix, c.source = source, c.sourceRect = sourceRect;
        c.clip = clipRect, c.x = x, c.y = y, c.matrix = matrix, c.color = color, c.mode = drawMode, c.smooth = smooth;
        Note(c, [&] { MemoryImage::BlitImageMatrix(source, x, y, matrix, clipRect, color, drawMode, sourceRect, smooth); });
    }

private:
    template <typename Draw>
    void Note(const Call& call, Draw&& draw)
    {
        if (mRecording && mDepth == 0)
            mCalls.push_back(call);
        ++mDepth;
        draw();
        --mDepth;
    }
    int mDepth = 0;
};

// The recorded calls as pixman composites them onto a destination of its own.
class PixmanReplay {
public:
        // Onto a8r8g8b8 (a memory image's pixels) of its own, or onto pixels
    // of another format (a surface's) that the caller keeps.
    PixmanReplay(const std::vector<DrawCall>& calls, int width, int height,
                 pixman_format_code_t format = PIXMAN_a8r8g8b8, void* bits = nullptr, int stride = 0)
        : mWidth(width), mHeight(height), mFormat(format)
    {
        if (!bits) {
            mPixels.assign(size_t(width) * size_t(height) * PIXMAN_FORMAT_BPP(format) / 32 + 1, 0);
            bits = mPixels.data();
            stride = width * PIXMAN_FORMAT_BPP(format) / 8;
        }
        mBits = bits;
        mStride = stride;
        mDest = pixman_image_create_bits(format, width, height, static_cast<uint32_t*>(bits), stride);
        for (size_t i = 0; i < calls.size(); ++i) {
            // A run of parts of one picture at whole pixels with one colour: text.
            size_t end = i;
            while (end + 1 < calls.size() && IsGlyph(calls[i]) && IsGlyph(calls[end + 1]) &&
                   calls[end + 1].source == calls[i].source && calls[end + 1].color == calls[i].color &&
                   calls[end + 1].mode == calls[i].mode)
                ++end;
            if (end > i) {
                AddGlyphs(calls, i, end + 1);
                i = end;
                continue;
            }
            Add(calls[i]);
        }
    }
    ~PixmanReplay()
    {
        for (Op& op : mOps) {
            for (pixman_image_t* image : {op.fill, op.placed, op.alpha})
                if (image)
                    pixman_image_unref(image);
        }
        for (Op& op : mOps)
            if (op.clipped)
                pixman_region32_fini(&op.region);
        for (auto& [key, picture] : mPictures)
            pixman_image_unref(picture.image);
        if (mGlyphCache)
            pixman_glyph_cache_destroy(mGlyphCache);
        pixman_image_unref(mDest);
    }
    PixmanReplay(const PixmanReplay&) = delete;
    PixmanReplay& operator=(const PixmanReplay&) = delete;

    void Draw()
    {
        for (Op& op : mOps)
            Run(op);
    }
    // Every word set to a premultiplied word.
    void Clear(uint32_t word = 0)
    {
        for (int y = 0; y < mHeight; ++y)
            std::fill_n(static_cast<uint32_t*>(mBits) + ptrdiff_t(y) * mStride / 4, mStride / 4, word);
    }
    Picture Result() const
    {
        const Layout layout = mFormat == PIXMAN_x8r8g8b8 ? Layout::Xrgb
                              : mFormat == PIXMAN_r5g6b5 ? Layout::Rgb565
                              : mFormat == PIXMAN_x1r5g5b5 ? Layout::Rgb555
                                                           : Layout::Premultiplied;
        return Picture{mBits, mWidth, mHeight, mStride, layout};
    }
    pixman_image_t* Destination() const { return mDest; }
    size_t Operations() const { return mOps.size(); }

    // The pixels the composites cover, for the rate.
    double DrawnPixels() const
    {
        double pixels = 0;
        for (const Op& op : mOps)
            pixels += op.glyphs.empty() ? double(op.at.w) * double(op.at.h) : double(op.glyphPixels);
        return pixels;
    }

    // The last operation whose picture is not clear under the point: the
    // point through each transform into its picture.
    int PictureAt(int x, int y) const
    {
        for (size_t i = mOps.size(); i-- > 0;) {
            const Op& op = mOps[i];
            const Placement& a = op.at;
            if (!op.picture || !op.glyphs.empty() || x < a.x || y < a.y || x >= a.x + a.w || y >= a.y + a.h)
                continue;
            int u, v;
            if (a.transformed) {
                pixman_vector_t p = {{pixman_int_to_fixed(x) + pixman_fixed_1 / 2,
                                      pixman_int_to_fixed(y) + pixman_fixed_1 / 2, pixman_fixed_1}};
                if (!pixman_transform_point_3d(&a.transform, &p))
                    continue;
                u = pixman_fixed_to_int(p.vector[0]), v = pixman_fixed_to_int(p.vector[1]);
            } else {
                u = x - a.x + a.sx, v = y - a.y + a.sy;
            }
            const Picture& pic = *op.picture;
            if (u >= 0 && v >= 0 && u < pic.width && v < pic.height &&
                static_cast<const uint32_t*>(pic.pixels)[size_t(v) * size_t(pic.width) + size_t(u)] >> 24)
                return int(i);
        }
        return -1;
    }

private:
    struct Source {
        pixman_image_t* image = nullptr;
        std::vector<uint32_t> words;
        Picture picture;
    };
    // A picture's alpha alone, as a mask.
    struct Alpha {
        std::vector<uint32_t> words;
        int width = 0, height = 0;
    };
    struct Op {
        pixman_op_t op = PIXMAN_OP_OVER;
        Placement at;
        pixman_image_t* source = nullptr; // the picture
        pixman_image_t* fill = nullptr;   // a solid colour (a fill, or a glyph run's colour)
        pixman_image_t* placed = nullptr; // the picture (or the tint's scratch) with this op's transform
        pixman_image_t* alpha = nullptr;  // a smooth stretch's alpha alone, placed as `placed` is
        bool clipped = false;             // drawn only inside `region` (a turned picture)
        pixman_region32_t region{};
        std::unique_ptr<PixmanTint> tint;
        const Picture* picture = nullptr;
        Jorl::Rect part; // the part drawn from the picture
        pixman_glyph_cache_t* cache = nullptr;
        std::vector<pixman_glyph_t> glyphs;
        double glyphPixels = 0;
    };

    // What the replay reads of one of our pictures, read from a copy: our
    // image keeps the forms the game leaves it in (a palette, released
    // pixels, alpha flags not yet scanned), so that our side draws it as
    // the game does whatever pixman is handed.
    struct Read {
        std::vector<uint32_t> words; // straight 0xAARRGGBB
        int width = 0, height = 0;
        bool hasAlpha = false; // as a scan of the picture finds it
        bool white = true;     // every colour white or clear
    };
    const Read* ReadOf(Jorl::Image* image)
    {
        auto* m = dynamic_cast<Jorl::MemoryImage*>(image);
        if (!m)
            return nullptr;
        auto [it, made] = mReads.try_emplace(m);
        Read& r = it->second;
        if (made) {
            Jorl::MemoryImage copy(*m);
            if (const uint32_t* pixels = copy.GetPixels()) {
                r.words.assign(pixels, pixels + copy.GetPixelCount());
                r.width = copy.mWidth, r.height = copy.mHeight;
                copy.ScanAlphaFlags();
                r.hasAlpha = copy.mHasAlpha;
                for (uint32_t p : r.words)
                    r.white = r.white && ((p >> 24) == 0 || (p & 0xFFFFFFu) == 0xFFFFFFu);
            }
        }
        return r.words.empty() ? nullptr : &r;
    }

    // A part of a sheet of white shapes, whose colour the tint gives: a
    // glyph, which pixman draws as a mask of the colour. Parts of a
    // coloured picture (a sprite's cels) are pictures of their own.
    bool IsGlyph(const DrawCall& c)
    {
        const Read* r = c.kind == DrawCall::Kind::Blit ? ReadOf(c.source) : nullptr;
        return r && (c.sourceRect.mWidth < r->width || c.sourceRect.mHeight < r->height) && r->white;
    }

    // The picture premultiplied, once per picture and reading; `opaque`
    // reads it as x8r8g8b8.
    Source* SourceOf(Jorl::Image* image, bool opaque)
    {
        const Read* r = ReadOf(image);
        if (!r)
            return nullptr;
        Source& s = mPictures[{image, opaque}];
        if (s.image)
            return &s;
        s.words = PremultipliedWords(r->words.data(), r->words.size(), opaque);
        s.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, r->width, r->height, s.words.data(), r->width * 4);
        s.picture = Words(s.words.data(), r->width, r->height, Layout::Premultiplied);
        return &s;
    }

    void Add(const DrawCall& c)
    {
        Op op;
        op.op = c.mode == 1 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        if (!Placement::Of(c, mWidth, mHeight, op.at))
            return;
        if (c.kind == DrawCall::Kind::Fill) {
            const pixman_color_t colour = PremultipliedColor(c.color);
            op.fill = pixman_image_create_solid_fill(&colour);
            mOps.push_back(std::move(op));
            return;
        }
        const Read* r = ReadOf(c.source);
        if (!r)
            return;
        // Ours adds a picture without partial alpha whatever its alpha says.
        Source* s = SourceOf(c.source, c.mode == 1 && !r->hasAlpha);
        if (!s)
            return;
        op.source = s->image;
        op.picture = &s->picture;
        op.part = c.sourceRect;
        if (op.at.transformed && c.kind == DrawCall::Kind::Stretched && !c.quick && c.color == Jorl::WhiteColor &&
            (r->hasAlpha || HasClear(*r))) {
            // Colour and alpha filtered apart, as ours filters them...
            Source* colour = SourceOf(c.source, true);
            const Alpha& alpha = AlphaOf(c.source, *r);
            pixman_image_t* apart = Placed(colour->words.data(), colour->picture.width, colour->picture.height, op.at);
            pixman_image_t* mask = Placed(alpha.words.data(), alpha.width, alpha.height, op.at);
            pixman_image_t* plain = Placed(s->words.data(), s->picture.width, s->picture.height, op.at);
            // ...unless that comes to filtering the premultiplied colours:
            // then pixman takes its plain stretch.
            if (SameWords(Drawn(op.at, plain, nullptr), Drawn(op.at, apart, mask))) {
                op.placed = plain;
                pixman_image_unref(apart);
                pixman_image_unref(mask);
                op.tint = std::make_unique<PixmanTint>(c.color, c.mode == 1, c.sourceRect.mWidth, c.sourceRect.mHeight);
            } else {
                op.placed = apart;
                op.alpha = mask;
                pixman_image_unref(plain);
            }
            mOps.push_back(std::move(op));
            return;
        }
        if (c.kind == DrawCall::Kind::Rotated && c.angle != 0)
            ClipToOurs(c, op);
        op.tint = std::make_unique<PixmanTint>(c.color, c.mode == 1, c.sourceRect.mWidth, c.sourceRect.mHeight);
        if (op.at.transformed) {
            // Its own image over the same words, its transform and filter
            // set once, as a program drawing many sprites of one picture would.
            pixman_transform_t t = op.at.transform;
            if (op.tint->Scratch()) {
                // The scratch starts at the part's corner.
                t.matrix[0][2] -= pixman_int_to_fixed(op.part.mX);
                t.matrix[1][2] -= pixman_int_to_fixed(op.part.mY);
                op.placed = pixman_image_ref(op.tint->Scratch());
                pixman_image_set_transform(op.placed, &t);
                pixman_image_set_filter(op.placed, op.at.filter, op.at.kernel.data(), int(op.at.kernel.size()));
            } else {
                op.placed = Placed(s->words.data(), s->picture.width, s->picture.height, op.at);
            }
        }
        mOps.push_back(std::move(op));
    }

    // Its own image over a picture's words, with the placement's transform
    // and filter set once, as a program drawing many sprites of one picture
    // would.
    static pixman_image_t* Placed(const uint32_t* words, int width, int height, const Placement& at)
    {
        pixman_image_t* image =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, const_cast<uint32_t*>(words), width * 4);
        pixman_image_set_transform(image, &at.transform);
        pixman_image_set_filter(image, at.filter, at.kernel.data(), int(at.kernel.size()));
        return image;
    }

    // The premultiplied pixels a placed picture (through a mask) gives over
    // the placement, alone.
    static std::vector<uint32_t> Drawn(const Placement& at, pixman_image_t* picture, pixman_image_t* mask)
    {
        std::vector<uint32_t> words(size_t(at.w) * size_t(at.h));
        pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, at.w, at.h, words.data(), at.w * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, picture, mask, out, at.x, at.y, at.x, at.y, 0, 0, at.w, at.h);
        pixman_image_unref(out);
        return words;
    }

    // Every channel within a step: the two roundings of premultiplying.
    static bool SameWords(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)) > 1)
                    return false;
        return a.size() == b.size();
    }

    // The pixels ours draws of the call with an opaque picture of the
    // part's size in its place: those are the pixels it draws at all.
    void ClipToOurs(const DrawCall& c, Op& op)
    {
        if (!mCover) {
            mCover = std::make_unique<Jorl::MemoryImage>(nullptr);
            mCover->CreateEmpty(mWidth, mHeight);
        }
        Jorl::MemoryImage opaque(nullptr);
        opaque.CreateEmpty(c.sourceRect.mWidth, c.sourceRect.mHeight);
        std::fill_n(opaque.GetPixels(), opaque.GetPixelCount(), 0xFFFFFFFFu);
        opaque.MarkBitsChanged();
        const Jorl::Rect part(0, 0, c.sourceRect.mWidth, c.sourceRect.mHeight);
        mCover->BlitImageRotated(&opaque, c.x, c.y, part, c.clip, Jorl::WhiteColor, 0, c.angle, c.centreX, c.centreY);
        uint32_t* pixels = mCover->GetPixels();
        std::vector<pixman_box32_t> boxes;
        const Placement& a = op.at;
        for (int y = std::max(a.y, 0); y < std::min(a.y + a.h, mHeight); ++y) {
            const uint32_t* row = pixels + size_t(y) * size_t(mWidth);
            for (int x = std::max(a.x, 0); x < std::min(a.x + a.w, mWidth);) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < std::min(a.x + a.w, mWidth) && row[x])
                    ++x;
                boxes.push_back(pixman_box32_t{start, y, x, y + 1});
            }
        }
        // Cleared for the next call, with whatever it drew beyond the placement.
        std::fill_n(pixels, mCover->GetPixelCount(), 0u);
        mCover->MarkBitsChanged();
        pixman_region32_init_rects(&op.region, boxes.data(), int(boxes.size()));
        op.clipped = true;
    }

    static bool HasClear(const Read& r)
    {
        return std::any_of(r.words.begin(), r.words.end(), [](uint32_t p) { return p >> 24 == 0; });
    }

    const Alpha& AlphaOf(Jorl::Image* image, const Read& r)
    {
        auto [it, made] = mAlphas.try_emplace(image);
        Alpha& a = it->second;
        if (made) {
            a.width = r.width, a.height = r.height;
            a.words.reserve(r.words.size());
            for (uint32_t p : r.words)
                a.words.push_back(p & 0xFF000000u);
        }
        return a;
    }

    void AddGlyphs(const std::vector<DrawCall>& calls, size_t begin, size_t end)
    {
        const DrawCall& first = calls[begin];
        Source* s = SourceOf(first.source, false);
        if (!s)
            return;
        if (!mGlyphCache)
            mGlyphCache = pixman_glyph_cache_create();
        Op op;
        op.op = first.mode == 1 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        const pixman_color_t colour = PremultipliedColor(first.color);
        op.fill = pixman_image_create_solid_fill(&colour);
        op.cache = mGlyphCache;
        const int stride = s->picture.width;
        pixman_glyph_cache_freeze(mGlyphCache);
        for (size_t i = begin; i < end; ++i) {
            const DrawCall& c = calls[i];
            const Jorl::Rect& r = c.sourceRect;
            // A glyph is known by its picture and its rectangle there.
            void* key2 = reinterpret_cast<void*>(uintptr_t(uint64_t(uint16_t(r.mX)) | uint64_t(uint16_t(r.mY)) << 16 |
                                                           uint64_t(uint16_t(r.mWidth)) << 32 |
                                                           uint64_t(uint16_t(r.mHeight)) << 48));
            const void* glyph = pixman_glyph_cache_lookup(mGlyphCache, first.source, key2);
            if (!glyph) {
                // The glyph as a8r8g8b8 rows of the sheet: pixman's a8 masks
                // of the same glyphs set a line slower here (measured
                // side by side), so this is its faster form.
                pixman_image_t* part = pixman_image_create_bits(
                    PIXMAN_a8r8g8b8, r.mWidth, r.mHeight, s->words.data() + size_t(r.mY) * size_t(stride) + size_t(r.mX),
                    stride * 4);
                glyph = pixman_glyph_cache_insert(mGlyphCache, first.source, key2, 0, 0, part);
                pixman_image_unref(part);
            }
            op.glyphs.push_back(pixman_glyph_t{int(c.x), int(c.y), glyph});
            op.glyphPixels += double(r.mWidth) * double(r.mHeight);
        }
        pixman_glyph_cache_thaw(mGlyphCache);
        mOps.push_back(std::move(op));
    }

    void Run(Op& op)
    {
        const Placement& a = op.at;
        if (!op.glyphs.empty()) {
            pixman_composite_glyphs_no_mask(op.op, op.fill, mDest, 0, 0, 0, 0, op.cache, int(op.glyphs.size()),
                                            op.glyphs.data());
            return;
        }
        if (!op.picture) {
            pixman_image_composite32(op.op, op.fill, nullptr, mDest, 0, 0, 0, 0, a.x, a.y, a.w, a.h);
            return;
        }
        if (!a.transformed) {
            op.tint->Composite(op.op, op.source, a.sx, a.sy, mDest, a.x, a.y, a.w, a.h);
            return;
        }
        if (op.alpha) {
            pixman_image_composite32(op.op, op.placed, op.alpha, mDest, a.x, a.y, a.x, a.y, a.x, a.y, a.w, a.h);
            return;
        }
        if (op.clipped)
            pixman_image_set_clip_region32(mDest, &op.region);
        op.tint->Prepare(op.source, op.part.mX, op.part.mY, op.part.mWidth, op.part.mHeight);
        // Composite coordinates are the destination's: the transform does the rest.
        if (op.tint->Solid())
            pixman_image_composite32(op.op, op.tint->Solid(), op.placed, mDest, 0, 0, a.x, a.y, a.x, a.y, a.w, a.h);
        else
            pixman_image_composite32(op.op, op.placed, op.tint->Mask(), mDest, a.x, a.y, 0, 0, a.x, a.y, a.w, a.h);
        if (op.clipped)
            pixman_image_set_clip_region32(mDest, nullptr);
    }

    int mWidth, mHeight;
    pixman_format_code_t mFormat;
    std::vector<uint32_t> mPixels;
    void* mBits = nullptr;
    int mStride = 0;
    pixman_image_t* mDest;
    std::map<std::pair<Jorl::Image*, bool>, Source> mPictures;
    std::map<Jorl::MemoryImage*, Read> mReads;
    std::map<Jorl::Image*, Alpha> mAlphas;
    std::unique_ptr<Jorl::MemoryImage> mCover; // where ClipToOurs finds the pixels ours draws
    std::vector<Op> mOps;
    pixman_glyph_cache_t* mGlyphCache = nullptr;
};

// The work of a frame that `draw` makes on `screen`, beside pixman making
// the same calls: one frame is recorded, then both sides draw it. Before
// the pictures are compared both destinations are cleared to opaque black,
// as a game's screen is always opaque: over a translucent pixel ours
// composites by its own rule, which the screen never meets.
inline Work FrameWork(RecordingImage& screen, const std::function<void()>& draw, const Tolerance& tolerance)
{
    screen.mCalls.clear();
    screen.mRecording = true;
    draw();
    screen.mRecording = false;
    auto replay = std::make_shared<PixmanReplay>(screen.mCalls, screen.mWidth, screen.mHeight);
    Work w;
    w.ours = draw;
    w.anchor = [r = replay.get()] { r->Draw(); };
    w.reset = [&screen, r = replay.get()] {
        std::fill(screen.GetPixels(), screen.GetPixels() + screen.GetPixelCount(), 0xFF000000u);
        screen.MarkBitsChanged();
        r->Clear(0xFF000000u);
    };
    w.oursPicture = [&screen] { return Words(screen.GetPixels(), screen.mWidth, screen.mHeight, Layout::Argb); };
    w.anchorPicture = [r = replay.get()] { return r->Result(); };
    w.tolerance = tolerance;
    w.units = replay->DrawnPixels();
    w.keep = replay;
    return w;
}

} // namespace Bench
