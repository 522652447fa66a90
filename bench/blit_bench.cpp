// Blits of 1024 x 768, 128 x 128 and 16 x 16 sprites onto a 1024 x 768
// screen, per route and destination format, in Mpixel/s of sprite drawn,
// each beside pixman doing the same: the premultiplied sprite OVER (ADD for
// the additive routes; the tint as a real colour multiply, PixmanForms.h)
// onto a buffer of the same format and contents. Small sprites are drawn at
// many places per run so that the clock's cost stays out. The copy route
// is for pictures without partial alpha, so its sprite has none: pixman's
// OVER then stores and skips just as the copy does.
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/DisplayChannels.h"
#include "bench/Harness.h"
#include "bench/PixmanForms.h"
#include "engine/draw/Blit.h"
#include "engine/image/MemoryImage.h"
#include "engine/image/NativeDisplay.h"

namespace {

using namespace Jorl;

// The screen; the quick check draws onto a smaller one.
int gScreenWidth = 1024, gScreenHeight = 768;

struct Target {
    const char* name;
    uint32_t bits, r, g, b;
    pixman_format_code_t pixman;
    Bench::Layout layout;
};

const Target kTargets[] = {
    {"xrgb8888", 32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8, Bench::Layout::Xrgb},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, PIXMAN_r5g6b5, Bench::Layout::Rgb565},
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F, PIXMAN_x1r5g5b5, Bench::Layout::Rgb555},
};

// A sprite: an opaque disc with a soft edge on a transparent ground, in
// colour gradients: opaque, transparent and partial runs as pictures have.
// `binary`: the edge hard, every alpha 0 or 255.
std::vector<uint32_t> SpritePixels(int w, int h, bool binary)
{
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            int a = r < 0.35 ? 255 : (r > 0.5 ? 0 : int(255 * (0.5 - r) / 0.15));
            if (binary)
                a = a >= 128 ? 255 : 0;
            out[size_t(y) * size_t(w) + size_t(x)] =
                (uint32_t(a) << 24) | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | 0x60;
        }
    }
    return out;
}

// A screen's words: ours and pixman's apart, both starting from the same.
struct Screen {
    const Target& target;
    bool memoryRoute;
    uint32_t fill;
    std::vector<uint32_t> ours, theirs;
    int pitch;
    Draw::SurfaceView view;
    Draw::MemoryView memory;
    pixman_image_t* pixman;
    NativeDisplay display;
    Bench::ChannelTables tables;

    Screen(const Target& t, bool memoryRoute, uint32_t start)
        : target(t), memoryRoute(memoryRoute), fill(start), ours(size_t(gScreenWidth) * gScreenHeight), theirs(ours.size()),
          pitch(memoryRoute ? gScreenWidth * 4 : gScreenWidth * int(t.bits / 8)), tables(t.r, t.g, t.b)
    {
        Reset();
        view = Draw::SurfaceView{reinterpret_cast<uint8_t*>(ours.data()), pitch, gScreenWidth, gScreenHeight, t.bits, t.r, t.g, t.b};
        memory = Draw::MemoryView{ours.data(), gScreenWidth, gScreenHeight};
        pixman = pixman_image_create_bits(memoryRoute ? PIXMAN_a8r8g8b8 : t.pixman, gScreenWidth, gScreenHeight, theirs.data(),
                                          pitch);
        display.SetPixelFormat(t.bits, t.r, t.g, t.b);
    }
    ~Screen() { pixman_image_unref(pixman); }
    // pixman's a8r8g8b8 holds the words premultiplied.
    void Reset()
    {
        std::fill(ours.begin(), ours.end(), fill);
        std::fill(theirs.begin(), theirs.end(),
                  memoryRoute ? Bench::PremultipliedWords(&fill, 1)[0] : fill);
    }
};

struct Sprite {
    int w, h;
    MemoryImage image{nullptr};
    std::vector<uint32_t> premultiplied;
    pixman_image_t* pixman;
    std::vector<Point> places;

    Sprite(int width, int height, bool binary, int pixelsPerRun) : w(width), h(height)
    {
        const std::vector<uint32_t> pixels = SpritePixels(w, h, binary);
        image.AssignPixels(pixels.data(), w, h, true);
        premultiplied = Bench::PremultipliedWords(pixels.data(), pixels.size());
        pixman = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
        const int count = std::max(1, pixelsPerRun / (w * h));
        for (int i = 0; i < count; ++i)
            places.push_back(
                Point(w >= gScreenWidth ? 0 : (i * 37) % (gScreenWidth - w), h >= gScreenHeight ? 0 : (i * 53) % (gScreenHeight - h)));
    }
    ~Sprite() { pixman_image_unref(pixman); }
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    double Pixels() const { return double(w) * h * double(places.size()); }
};

// The glows are drawn as the main menu pulses its lights: under a white of
// partial alpha, normally and additively.
enum Route {
    kRuns, kTinted, kCopy, kDynamic, kAdditive, kGlow, kAdditiveGlow,
    kMemoryRuns, kMemoryComposite, kMemoryTinted, kMemoryAdditive
};

struct RouteInfo {
    const char* name;
    const char* label;
};

const RouteInfo kRoutes[] = {
    {"SurfaceAlpha", "Surface blit, alpha runs"},       {"SurfaceTinted", "Surface blit, tinted"},
    {"SurfaceCopy", "Surface blit, keyed copy"},        {"SurfaceDynamic", "Surface blit, dynamic"},
    {"SurfaceAdditive", "Surface blit, additive"},      {"SurfaceGlow", "Surface blit, translucent white"},
    {"SurfaceAdditiveGlow", "Surface blit, additive, translucent white"},
    {"MemoryOntoOpaque", "Memory blit onto opaque"},
    {"MemoryComposite", "Memory blit, composite"},      {"MemoryTinted", "Memory blit, tinted"},
    {"MemoryAdditive", "Memory blit, additive"},
};

struct Fixture {
    Screen screen;
    Sprite sprite;
    Draw::BlitSource display, colours;
    std::unique_ptr<Bench::PixmanTint> tint;
    Fixture(const Target& t, Route route, int size, bool quick)
        : screen(t, route >= kMemoryRuns,
                 // Onto opaque pixels where the route assumes them, else onto clear ones.
                 route == kMemoryRuns || route == kMemoryTinted || route == kMemoryAdditive ? 0xFF406080u
                                                                                             : 0x00406080u),
          sprite(size, size == 1024 ? gScreenHeight : size, route == kCopy, quick ? 16 * 1024 : 256 * 1024)
    {
    }
};

Bench::Work Make(const Target& t, Route route, int size, bool quick)
{
    gScreenWidth = quick ? 320 : 1024, gScreenHeight = quick ? 240 : 768;
    auto f = std::make_shared<Fixture>(t, route, quick ? std::min(size, 128) : size, quick);
    const bool glow = route == kGlow || route == kAdditiveGlow;
    const Color tint = glow ? Color(255, 255, 255, 180) : Color(255, 160, 64, 255);
    const bool tinted = route == kTinted || route == kMemoryTinted || glow;
    const bool additive = route == kAdditive || route == kMemoryAdditive || route == kAdditiveGlow;
    f->display = f->sprite.image.DisplayForms(&f->screen.display, route == kAdditive || route == kAdditiveGlow);
    // The additive route reads what the image gives an additive blit: with
    // the weighted form it keeps, as pixman is given premultiplied words.
    f->colours = additive ? f->sprite.image.AdditiveForms(WhiteColor)
                          : f->sprite.image.ColourForms(route == kMemoryRuns);
    f->tint = std::make_unique<Bench::PixmanTint>(tinted ? tint : WhiteColor, additive, f->sprite.w, f->sprite.h);
    Fixture* x = f.get();
    auto each = [x](auto draw) {
        return [x, draw] {
            const Rect whole(0, 0, x->sprite.w, x->sprite.h);
            for (const Point& p : x->sprite.places)
                draw(Draw::BlitPlace{p.mX, p.mY, whole});
        };
    };
    Bench::Work w;
    const Draw::SurfaceView& view = x->screen.view;
    const Draw::MemoryView& memory = x->screen.memory;
    switch (route) {
    case kRuns:
        w.ours = each([x, &view](const Draw::BlitPlace& p) { Draw::SurfaceBlitRuns(view, x->display, p, WhiteColor); });
        break;
    case kTinted:
    case kGlow:
        w.ours = each([x, &view, tint](const Draw::BlitPlace& p) { Draw::SurfaceBlitRuns(view, x->display, p, tint); });
        break;
    case kCopy:
        w.ours = each([x, &view](const Draw::BlitPlace& p) { Draw::SurfaceBlitCopy(view, x->display, p, true); });
        break;
    case kDynamic:
        w.ours = each([x, &view](const Draw::BlitPlace& p) { Draw::SurfaceBlitDynamic(view, x->colours, p, true); });
        break;
    case kAdditive:
        w.ours = each([x, &view](const Draw::BlitPlace& p) {
            Draw::SurfaceBlitAdditive(view, x->screen.tables.Get(), x->display, p, WhiteColor);
        });
        break;
    case kAdditiveGlow:
        w.ours = each([x, &view, tint](const Draw::BlitPlace& p) {
            Draw::SurfaceBlitAdditive(view, x->screen.tables.Get(), x->display, p, tint);
        });
        break;
    case kMemoryRuns:
        w.ours = each([x, &memory](const Draw::BlitPlace& p) { Draw::MemoryBlitRuns(memory, x->colours, p); });
        break;
    case kMemoryComposite:
        w.ours = each([x, &memory](const Draw::BlitPlace& p) { Draw::MemoryBlitComposite(memory, x->colours, p); });
        break;
    case kMemoryTinted:
        w.ours = each(
            [x, &memory, tint](const Draw::BlitPlace& p) { Draw::MemoryBlitColourised(memory, x->colours, p, tint); });
        break;
    case kMemoryAdditive:
        w.ours = each([x, &memory](const Draw::BlitPlace& p) {
            Draw::MemoryBlitAdditive(memory, Draw::DefaultAdditiveClamp(), x->colours, p, WhiteColor, true);
        });
        break;
    }
    const pixman_op_t op = additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    w.anchor = each([x, op](const Draw::BlitPlace& p) {
        x->tint->Composite(op, x->sprite.pixman, 0, 0, x->screen.pixman, p.x, p.y, x->sprite.w, x->sprite.h);
    });
    w.reset = [x] { x->screen.Reset(); };
    const bool memoryRoute = route >= kMemoryRuns;
    const Bench::Layout layout = memoryRoute ? Bench::Layout::Argb : t.layout;
    w.oursPicture = [x, layout] {
        return Bench::Picture{x->screen.ours.data(), gScreenWidth, gScreenHeight, x->screen.pitch, layout};
    };
    w.anchorPicture = [x, memoryRoute, layout] {
        return Bench::Picture{x->screen.theirs.data(), gScreenWidth, gScreenHeight, x->screen.pitch,
                              memoryRoute ? Bench::Layout::Premultiplied : layout};
    };
    // Overlapping places stack several blits: the rounding adds up.
    w.tolerance = t.bits == 16 ? Bench::Tolerance{4, 0, "rounding in the 16-bit channels, blit on blit"}
                               : Bench::Tolerance{6, 0, "rounding (ours shifts by 256 where pixman divides by "
                                                        "255), blit on blit"};
    w.units = x->sprite.Pixels();
    w.keep = f;
    return w;
}

const int kRegistered = [] {
    for (int route = kRuns; route <= kMemoryAdditive; ++route)
        for (int format = 0; format < (route >= kMemoryRuns ? 1 : 3); ++format)
            for (int size : {1024, 128, 16}) {
                const Target& t = kTargets[format];
                const std::string name = kRoutes[route].name;
                Bench::Register(Bench::Figure{
                    name + "/" + t.name + "/" + std::to_string(size),
                    std::string(kRoutes[route].label) + ", " + (route >= kMemoryRuns ? "argb8888" : t.name) + ", " +
                        std::to_string(size) + " px",
                    "pixman", 1.0, [&t, route, size](bool quick) { return Make(t, Route(route), size, quick); }});
            }
    return 0;
}();

} // namespace
