// Lines of text of 10, 60 and 1000 characters, in glyphs (characters) per
// second: the game's medium image font (two layers: face and shadow) and a
// 10-point system font, drawn into a memory image and onto a 32-bit display
// surface. Each runs beside pixman setting the same glyphs with the same
// colours in the same order through pixman_composite_glyphs and its glyph
// cache, onto a buffer of the same size and contents (a8r8g8b8 for memory,
// x8r8g8b8 for the surface): the image font's glyphs as the font draws
// them (the blits it makes, recorded), the system font's as the face
// renders them. The short line and the long one compare a line's end and
// its length as the 60 characters compare its middle.
#include <pixman.h>

#include <algorithm>
#include <map>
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

constexpr int kHeight = 48, kX = 8, kBaseline = 34;
constexpr uint32_t kGround = 0xFF203040u;
const std::wstring kSixty = L"Sixty characters of text: AVA To Ta, the quick brown fox 123";
const Color kWhite(255, 255, 255, 255);

// The line of a length: the sixty characters cut, or repeated and cut.
std::wstring LineOf(size_t length)
{
    std::wstring line;
    while (line.size() < length)
        line += kSixty;
    return line.substr(0, length);
}

// Our destinations, wide enough for a line: a memory image and a 32-bit
// display surface, plain as the game's own; and a memory image of the same
// ground that notes the blits of a line once, for pixman's replay (its
// notes cost ours nothing). Not being a plain memory image, the recorder is
// handed each glyph as a blit of its own, where the plain one takes the
// line's glyphs in one call.
struct Destinations {
    int width;
    Platform::HeadlessBackend backend;
    DisplayTest::TestHost host{backend};
    std::unique_ptr<MemoryImage> memory;
    std::unique_ptr<Bench::RecordingImage> recorder;
    std::unique_ptr<DDImage> surface;

    explicit Destinations(int w) : width(w)
    {
        SetDebugSink([](const std::string&) {});
        host.Display().Init(host.MakeWindow(true), true);
        memory = std::make_unique<MemoryImage>();
        recorder = std::make_unique<Bench::RecordingImage>();
        surface = std::make_unique<DDImage>(&host.Display());
        const std::vector<uint32_t> ground(size_t(width) * kHeight, kGround);
        memory->AssignPixels(ground.data(), width, kHeight, true);
        recorder->AssignPixels(ground.data(), width, kHeight, true);
        surface->AssignPixels(ground.data(), width, kHeight, true);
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
            return Bench::Words(surface->GetPixels(), width, kHeight, Bench::Layout::Xrgb);
        }
        return Bench::Words(memory->GetPixels(), width, kHeight, Bench::Layout::Argb);
    }
};

// One set of destinations a width, kept for the program's life.
Destinations& Ours(int width)
{
    static std::map<int, std::unique_ptr<Destinations>> destinations;
    auto& d = destinations[width];
    if (!d)
        d = std::make_unique<Destinations>(width);
    return *d;
}

// A line's destinations: its width with room on both sides.
int WidthFor(Font& font, const std::wstring& line)
{
    return (font.StringWidth(line) + 2 * kX + 31) / 32 * 32;
}

Bench::Work Line(Destinations& d, bool onSurface, const std::wstring& line, std::function<void(Graphics&)> draw,
                 std::shared_ptr<void> anchor, std::function<void()> theirs, std::function<void()> resetTheirs,
                 std::function<Bench::Picture()> theirPicture, const Bench::Tolerance& tolerance)
{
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
    w.units = double(line.size());
    w.unit = "kglyph/s";
    w.unitScale = 1e3;
    w.keep = std::make_shared<std::pair<std::shared_ptr<Graphics>, std::shared_ptr<void>>>(g, anchor);
    return w;
}

// The medium font: its blits recorded once, replayed by pixman with its
// glyph cache.
Bench::Work ImageFontLine(bool onSurface, size_t length)
{
    static FileFontHost host;
    static ImageFont font(&host, std::string(JORL_GAMEFONTS_DIR) + "/medium.txt");
    const std::wstring line = LineOf(length);
    const int width = WidthFor(font, line);
    Destinations& d = Ours(width);
    Graphics recorder(d.recorder.get());
    d.recorder->mCalls.clear();
    d.recorder->mRecording = true;
    font.DrawString(&recorder, kX, kBaseline, line, kWhite, Rect(0, 0, width, kHeight));
    d.recorder->mRecording = false;
    auto replay = std::make_shared<Bench::PixmanReplay>(d.recorder->mCalls, width, kHeight,
                                                        onSurface ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8);
    Bench::PixmanReplay* r = replay.get();
    return Line(
        d, onSurface, line,
        [line, width](Graphics& g) { font.DrawString(&g, kX, kBaseline, line, kWhite, Rect(0, 0, width, kHeight)); },
        replay, [r] { r->Draw(); }, [r] { r->Clear(kGround); }, [r] { return r->Result(); },
        {3, 0, "rounding (ours shifts by 256 where pixman divides by 255)"});
}

// The system font's glyphs as its face renders them, white through their
// coverage, in a glyph cache.
struct SysFontGlyphs {
    SysFont font{"DejaVu Sans", 10, false, false, false};
    std::wstring line;
    int width;
    std::vector<uint32_t> words;
    pixman_image_t* dest;
    pixman_image_t* white;
    pixman_glyph_cache_t* cache;
    std::vector<pixman_glyph_t> glyphs;

    SysFontGlyphs(bool onSurface, size_t length)
        : line(LineOf(length)), width(WidthFor(font, line)), words(size_t(width) * kHeight, kGround)
    {
        dest = pixman_image_create_bits(onSurface ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, width, kHeight, words.data(),
                                        width * 4);
        const pixman_color_t opaque = Bench::PremultipliedColor(kWhite);
        white = pixman_image_create_solid_fill(&opaque);
        cache = pixman_glyph_cache_create();
        auto face = Platform::TextFace::Open("DejaVu Sans", SysFont::CharacterHeight(10, 96), false, false, false);
        // The pen as the font sets it: the cell's top at the baseline less
        // the ascent, whole-pixel advances.
        int pen = kX;
        pixman_glyph_cache_freeze(cache);
        for (wchar_t c : line) {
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

Bench::Work SysFontLine(bool onSurface, size_t length)
{
    auto glyphs = std::make_shared<SysFontGlyphs>(onSurface, length);
    SysFontGlyphs* x = glyphs.get();
    const int width = x->width;
    return Line(
        Ours(width), onSurface, x->line,
        [x, width](Graphics& g) { x->font.DrawString(&g, kX, kBaseline, x->line, kWhite, Rect(0, 0, width, kHeight)); },
        glyphs, [x] { x->Draw(); }, [x] { std::fill(x->words.begin(), x->words.end(), kGround); },
        [x, onSurface, width] {
            return Bench::Words(x->words.data(), width, kHeight,
                                onSurface ? Bench::Layout::Xrgb : Bench::Layout::Premultiplied);
        },
        {3, 0, "rounding (ours shifts by 256 where pixman divides by 255)"});
}

const int kRegistered = [] {
    for (size_t length : {10, 60, 1000}) {
        const std::string glyphs = std::to_string(length);
        for (bool onSurface : {false, true}) {
            const std::string where = onSurface ? "surface" : "memory";
            const std::string into = onSurface ? "onto a surface" : "into memory";
            Bench::Register({"MediumImageFont/" + where + "/" + glyphs,
                             "Text, image font, " + into + ", " + glyphs + " glyphs", "pixman", 1.0,
                             [onSurface, length](bool) { return ImageFontLine(onSurface, length); }});
            Bench::Register({"SystemFont10/" + where + "/" + glyphs,
                             "Text, system font, " + into + ", " + glyphs + " glyphs", "pixman", 1.0,
                             [onSurface, length](bool) { return SysFontLine(onSurface, length); }});
        }
    }
    return 0;
}();

} // namespace
