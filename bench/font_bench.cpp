// A 60-character line of text, in glyphs (characters) per second: the
// game's medium image font (two layers: face and shadow) and a 10-point
// system font, drawn into a memory image and onto a 32-bit display
// surface. Each runs beside pixman setting the same glyphs with the same
// colours in the same order through pixman_composite_glyphs and its glyph
// cache, onto a buffer of the same size and contents (a8r8g8b8 for memory,
// x8r8g8b8 for the surface): the image font's glyphs as the font draws
// them (the blits it makes, recorded), the system font's as the face
// renders them.
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/PixmanForms.h"
#include "bench/RecordedFrame.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/font/SysFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/text/TextFace.h"
#include "engine/util/DebugOutput.h"
#include "tests/engine/display/DisplayTestHost.h"
#include "tools/mkfont/FileFontHost.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 48, kX = 8, kBaseline = 34;
constexpr uint32_t kGround = 0xFF203040u;
const std::wstring kLine = L"Sixty characters of text: AVA To Ta, the quick brown fox 123";
const Color kWhite(255, 255, 255, 255);

// Our destinations: a memory image and a 32-bit display surface, plain
// as the game's own; and a memory image of the same ground that notes the
// blits of a line once, for pixman's replay (its notes cost ours nothing).
// Not being a plain memory image, the recorder is handed each glyph as a
// blit of its own, where the plain one takes the line's glyphs in one call.
struct Destinations {
    Platform::HeadlessBackend backend;
    DisplayTest::TestHost host{backend};
    std::unique_ptr<MemoryImage> memory;
    std::unique_ptr<Bench::RecordingImage> recorder;
    std::unique_ptr<DDImage> surface;

    Destinations()
    {
        SetDebugSink([](const std::string&) {});
        host.Display().Init(host.MakeWindow(true), true);
        memory = std::make_unique<MemoryImage>();
        recorder = std::make_unique<Bench::RecordingImage>();
        surface = std::make_unique<DDImage>(&host.Display());
        const std::vector<uint32_t> ground(size_t(kWidth) * kHeight, kGround);
        memory->AssignPixels(ground.data(), kWidth, kHeight, true);
        recorder->AssignPixels(ground.data(), kWidth, kHeight, true);
        surface->AssignPixels(ground.data(), kWidth, kHeight, true);
        surface->GetSurface();
    }
    // Both back to the ground colour.
    void Reset()
    {
        std::fill(memory->GetPixels(), memory->GetPixels() + memory->GetPixelCount(), kGround);
        memory->MarkBitsChanged();
        if (surface->LockSurface()) {
            const Draw::SurfaceView v = surface->LockedView();
            for (int y = 0; y < v.height; ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(v.Row(y)), v.width, kGround);
            surface->UnlockSurface();
        }
    }
    Image* Ours(bool onSurface) { return onSurface ? static_cast<Image*>(surface.get()) : memory.get(); }
    Bench::Picture Picture(bool onSurface)
    {
        if (onSurface) {
            // Read back from the surface, opaque.
            return Bench::Words(surface->GetPixels(), kWidth, kHeight, Bench::Layout::Xrgb);
        }
        return Bench::Words(memory->GetPixels(), kWidth, kHeight, Bench::Layout::Argb);
    }
};

Destinations& Ours()
{
    static Destinations destinations;
    return destinations;
}

Bench::Work Line(bool onSurface, std::function<void(Graphics&)> draw, std::shared_ptr<void> anchor,
                 std::function<void()> theirs, std::function<void()> resetTheirs,
                 std::function<Bench::Picture()> theirPicture, const Bench::Tolerance& tolerance)
{
    Destinations& d = Ours();
    auto g = std::make_shared<Graphics>(d.Ours(onSurface));
    Bench::Work w;
    w.ours = [g, draw] { draw(*g); };
    w.anchor = std::move(theirs);
    w.reset = [&d, resetTheirs] {
        d.Reset();
        resetTheirs();
    };
    w.oursPicture = [&d, onSurface] { return d.Picture(onSurface); };
    w.anchorPicture = std::move(theirPicture);
    w.tolerance = tolerance;
    w.units = double(kLine.size());
    w.unit = "kglyph/s";
    w.unitScale = 1e3;
    w.keep = std::make_shared<std::pair<std::shared_ptr<Graphics>, std::shared_ptr<void>>>(g, anchor);
    return w;
}

// The medium font: its blits recorded once into memory, replayed by pixman
// with its glyph cache.
Bench::Work ImageFontLine(bool onSurface)
{
    static FileFontHost host;
    static ImageFont font(&host, std::string(JORL_GAMEFONTS_DIR) + "/medium.txt");
    Destinations& d = Ours();
    Graphics recorder(d.recorder.get());
    d.recorder->mCalls.clear();
    d.recorder->mRecording = true;
    font.DrawString(&recorder, kX, kBaseline, kLine, kWhite, Rect(0, 0, kWidth, kHeight));
    d.recorder->mRecording = false;
    auto replay = std::make_shared<Bench::PixmanReplay>(d.recorder->mCalls, kWidth, kHeight,
                                                        onSurface ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8);
    Bench::PixmanReplay* r = replay.get();
    return Line(
        onSurface, [](Graphics& g) { font.DrawString(&g, kX, kBaseline, kLine, kWhite, Rect(0, 0, kWidth, kHeight)); },
        replay, [r] { r->Draw(); }, [r] { r->Clear(kGround); }, [r] { return r->Result(); },
        {3, 0, "rounding (ours shifts by 256 where pixman divides by 255)"});
}

// The system font's glyphs as its face renders them, white through their
// coverage, in a glyph cache.
struct SysFontGlyphs {
    SysFont font{"DejaVu Sans", 10, false, false, false};
    std::vector<uint32_t> words;
    pixman_image_t* dest;
    pixman_image_t* white;
    pixman_glyph_cache_t* cache;
    std::vector<pixman_glyph_t> glyphs;

    explicit SysFontGlyphs(bool onSurface) : words(size_t(kWidth) * kHeight, kGround)
    {
        dest = pixman_image_create_bits(onSurface ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, kWidth, kHeight, words.data(),
                                        kWidth * 4);
        const pixman_color_t opaque = Bench::PremultipliedColor(kWhite);
        white = pixman_image_create_solid_fill(&opaque);
        cache = pixman_glyph_cache_create();
        auto face = Platform::TextFace::Open("DejaVu Sans", SysFont::CharacterHeight(10, 96), false, false, false);
        // The pen as the font sets it: the cell's top at the baseline less
        // the ascent, whole-pixel advances.
        int pen = kX;
        pixman_glyph_cache_freeze(cache);
        for (wchar_t c : kLine) {
            const Platform::TextFace::Glyph g = face->GetGlyph(char32_t(c));
            if (g.mWidth > 0 && g.mHeight > 0) {
                const void* glyph = pixman_glyph_cache_lookup(cache, nullptr, reinterpret_cast<void*>(uintptr_t(c)));
                if (!glyph) {
                    // pixman's a8 rows are padded to 4 bytes.
                    const int stride = (g.mWidth + 3) & ~3;
                    std::vector<uint8_t> rows(size_t(stride) * size_t(g.mHeight), 0);
                    for (int y = 0; y < g.mHeight; ++y)
                        std::copy_n(g.mCoverage.data() + size_t(y * g.mWidth), g.mWidth, rows.data() + size_t(y * stride));
                    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, g.mWidth, g.mHeight,
                                                                    reinterpret_cast<uint32_t*>(rows.data()), stride);
                    glyph = pixman_glyph_cache_insert(cache, nullptr, reinterpret_cast<void*>(uintptr_t(c)), -g.mLeft,
                                                      g.mTop, mask);
                    pixman_image_unref(mask);
                }
                glyphs.push_back(pixman_glyph_t{pen, kBaseline - font.GetAscent() + face->GetAscent(), glyph});
            }
            pen += g.mAdvance;
        }
        pixman_glyph_cache_thaw(cache);
    }
    ~SysFontGlyphs()
    {
        pixman_glyph_cache_destroy(cache);
        pixman_image_unref(white);
        pixman_image_unref(dest);
    }
    SysFontGlyphs(const SysFontGlyphs&) = delete;
    SysFontGlyphs& operator=(const SysFontGlyphs&) = delete;

    void Draw()
    {
        pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, white, dest, 0, 0, 0, 0, cache, int(glyphs.size()),
                                        glyphs.data());
    }
};

Bench::Work SysFontLine(bool onSurface)
{
    auto glyphs = std::make_shared<SysFontGlyphs>(onSurface);
    SysFontGlyphs* x = glyphs.get();
    return Line(
        onSurface,
        [x](Graphics& g) { x->font.DrawString(&g, kX, kBaseline, kLine, kWhite, Rect(0, 0, kWidth, kHeight)); },
        glyphs, [x] { x->Draw(); }, [x] { std::fill(x->words.begin(), x->words.end(), kGround); },
        [x, onSurface] {
            return Bench::Words(x->words.data(), kWidth, kHeight,
                                onSurface ? Bench::Layout::Xrgb : Bench::Layout::Premultiplied);
        },
        {3, 0, "rounding (ours shifts by 256 where pixman divides by 255)"});
}

JORL_FIGURE({"MediumImageFont/memory", "Text, image font, into memory", "pixman", 1.0,
             [](bool) { return ImageFontLine(false); }});
JORL_FIGURE({"MediumImageFont/surface", "Text, image font, onto a surface", "pixman", 1.0,
             [](bool) { return ImageFontLine(true); }});
JORL_FIGURE({"SystemFont10/memory", "Text, system font, into memory", "pixman", 1.0,
             [](bool) { return SysFontLine(false); }});
JORL_FIGURE({"SystemFont10/surface", "Text, system font, onto a surface", "pixman", 1.0,
             [](bool) { return SysFontLine(true); }});

} // namespace
