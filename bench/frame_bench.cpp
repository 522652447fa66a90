// One typical frame drawn in software, in milliseconds per frame: a
// 1024 x 768 background, 200 alpha sprites of 64 x 64 (a quarter of them
// colourised, a tenth additive), 30 lines of the game's medium image font,
// 5 rotated sprites, and the present, through the drawing context onto the
// screen image of a display of 32 bits and of 5-6-5. Beside it pixman
// composes the same frame into a buffer of the same format: the background
// copied, the sprites over (through a component-alpha colour where
// colourised, added where additive), the glyph pieces through their masks,
// the rotated sprites bilinear, and the frame copied out as the present.
#include <pixman.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Anchors.h"
#include "ImageFontPieces.h"
#include "Premultiplied.h"
#include "SideBySide.h"
#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/image/Graphics.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/DebugOutput.h"
#include "tests/engine/display/DisplayTestHost.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 768, kSprite = 64;
constexpr int kSprites = 200, kLines = 30, kRotated = 5;
const std::wstring kText = L"Thirty lines of the medium font, as a menu or a list shows them";

std::vector<uint32_t> BackgroundPixels()
{
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            out[size_t(y) * kWidth + size_t(x)] =
                0xFF000000u | uint32_t(x * 255 / kWidth) << 16 | uint32_t(y * 255 / kHeight) << 8 |
                uint32_t((x ^ y) & 0x3F);
    return out;
}

// A ball with a soft rim: most of it opaque, its edge partly transparent.
std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> out(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * std::min(1.0, (1 - d) * 3));
            out[size_t(y) * kSprite + size_t(x)] =
                a << 24 | uint32_t(255 - x * 2) << 16 | uint32_t(80 + y * 2) << 8 | uint32_t(60 + x + y);
        }
    return out;
}

// Where each sprite goes and how it is drawn; the same for both sides.
struct SpriteDraw {
    int x, y;
    Color color;
    bool tinted, additive;
};

std::vector<SpriteDraw> SpriteDraws()
{
    std::vector<SpriteDraw> out;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < kSprites; ++i) {
        SpriteDraw d{next(kWidth - kSprite), next(kHeight - kSprite), WhiteColor, i % 4 == 1, i % 10 == 3};
        if (d.tinted)
            d.color = Color(128 + next(128), 128 + next(128), 128 + next(128), 255);
        out.push_back(d);
    }
    return out;
}

struct RotatedDraw {
    int x, y;
    double angle;
};

std::vector<RotatedDraw> RotatedDraws()
{
    std::vector<RotatedDraw> out;
    for (int i = 0; i < kRotated; ++i)
        out.push_back(RotatedDraw{100 + i * 180, 600, 0.3 + 0.55 * i});
    return out;
}

int Baseline(int line) { return 24 + line * 24; }

// Our side: a display of the format, its screen image, and the pictures as
// the resource loader leaves them (the opaque background in a surface).
class OurFrame {
public:
    explicit OurFrame(Platform::EmulatedDepth depth) : mHost(mBackend, Platform::DisplayOptions{depth})
    {
        mHost.Display().Init(mHost.MakeWindow(true), true);
        const std::vector<uint32_t> background = BackgroundPixels(), sprite = SpritePixels();
        mBackground = std::make_unique<DDImage>(&mHost.Display());
        mBackground->AssignPixels(background.data(), kWidth, kHeight, true);
        mBackground->mSurfaceWanted = true;
        mSprite = std::make_unique<DDImage>(&mHost.Display());
        mSprite->AssignPixels(sprite.data(), kSprite, kSprite, true);
    }

    void Draw(ImageFont& font, const std::wstring& text)
    {
        Graphics g(mHost.Display().GetScreenImage());
        g.DrawImage(mBackground.get(), 0, 0);
        for (const SpriteDraw& d : mDraws) {
            g.SetTintImages(d.tinted);
            g.SetColor(d.color);
            g.SetDrawMode(d.additive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
            g.DrawImage(mSprite.get(), d.x, d.y);
        }
        g.SetTintImages(false);
        g.SetDrawMode(DRAWMODE_NORMAL);
        for (const RotatedDraw& r : mRotated)
            g.DrawImageRotated(mSprite.get(), r.x, r.y, r.angle);
        g.SetFont(&font);
        g.SetColor(WhiteColor);
        for (int line = 0; line < kLines; ++line)
            g.DrawString(text, 16, Baseline(line));
        mHost.Display().Redraw(nullptr);
    }

private:
    Platform::HeadlessBackend mBackend;
    DisplayTest::TestHost mHost;
    std::unique_ptr<DDImage> mBackground, mSprite;
    std::vector<SpriteDraw> mDraws = SpriteDraws();
    std::vector<RotatedDraw> mRotated = RotatedDraws();
};

// Pixman's side: the same pictures, premultiplied, and a destination and a
// presented copy of the format.
class PixmanFrame {
public:
    explicit PixmanFrame(bool sixteen)
    {
        const pixman_format_code_t format = sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
        const int stride = sixteen ? kWidth * 2 : kWidth * 4;
        mFrame.resize(size_t(stride) * kHeight / 4);
        mPresented.resize(mFrame.size());
        mDestination = pixman_image_create_bits(format, kWidth, kHeight, mFrame.data(), stride);
        mPresent = pixman_image_create_bits(format, kWidth, kHeight, mPresented.data(), stride);
        // The background as the display holds it: already in the frame's format.
        mBackgroundWords.resize(mFrame.size());
        mBackground = pixman_image_create_bits(format, kWidth, kHeight, mBackgroundWords.data(), stride);
        std::vector<uint32_t> background = BackgroundPixels();
        pixman_image_t* argb =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, background.data(), kWidth * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, argb, nullptr, mBackground, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_unref(argb);
        mSpriteWords = Bench::Premultiplied(SpritePixels(), kSprite, kSprite);
        mSprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, mSpriteWords.data(), kSprite * 4);
        mTurned = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, mSpriteWords.data(), kSprite * 4);
        pixman_image_set_filter(mTurned, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        for (const SpriteDraw& d : mDraws) {
            pixman_image_t* mask = nullptr;
            if (d.tinted) {
                const pixman_color_t c = Bench::PremultipliedColor(d.color);
                mask = pixman_image_create_solid_fill(&c);
                pixman_image_set_component_alpha(mask, true);
            }
            mMasks.push_back(mask);
        }
        for (const RotatedDraw& r : mRotated) {
            // The area the turned sprite covers, and the transform from it
            // back into the sprite about the sprite's middle.
            const double c = std::cos(r.angle), s = std::sin(r.angle);
            const int side = int(std::ceil(kSprite * (std::fabs(c) + std::fabs(s)))) + 2;
            const int left = r.x + kSprite / 2 - side / 2, top = r.y + kSprite / 2 - side / 2;
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-side / 2.0),
                                       pixman_double_to_fixed(-side / 2.0));
            pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(c), pixman_double_to_fixed(s));
            pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kSprite / 2), pixman_int_to_fixed(kSprite / 2));
            mTurns.push_back(Turn{t, left, top, side});
        }
    }
    ~PixmanFrame()
    {
        for (pixman_image_t* mask : mMasks)
            if (mask)
                pixman_image_unref(mask);
        for (pixman_image_t* image : {mDestination, mPresent, mBackground, mSprite, mTurned})
            pixman_image_unref(image);
    }
    PixmanFrame(const PixmanFrame&) = delete;
    PixmanFrame& operator=(const PixmanFrame&) = delete;

    void Draw(const std::vector<Bench::Piece>& line)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, mBackground, nullptr, mDestination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        for (size_t i = 0; i < mDraws.size(); ++i) {
            const SpriteDraw& d = mDraws[i];
            pixman_image_composite32(d.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, mSprite, mMasks[i], mDestination, 0,
                                     0, 0, 0, d.x, d.y, kSprite, kSprite);
        }
        for (const Turn& turn : mTurns) {
            pixman_image_set_transform(mTurned, &turn.transform);
            pixman_image_composite32(PIXMAN_OP_OVER, mTurned, nullptr, mDestination, 0, 0, 0, 0, turn.left, turn.top,
                                     turn.side, turn.side);
        }
        for (int l = 0; l < kLines; ++l)
            Bench::Composite(line, mDestination, Baseline(l) - Baseline(0));
        pixman_image_composite32(PIXMAN_OP_SRC, mDestination, nullptr, mPresent, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }

private:
    struct Turn {
        pixman_transform_t transform;
        int left, top, side;
    };
    std::vector<uint32_t> mFrame, mPresented, mBackgroundWords, mSpriteWords;
    pixman_image_t* mDestination;
    pixman_image_t* mPresent;
    pixman_image_t* mBackground;
    pixman_image_t* mSprite;
    pixman_image_t* mTurned;
    std::vector<pixman_image_t*> mMasks;
    std::vector<SpriteDraw> mDraws = SpriteDraws();
    std::vector<RotatedDraw> mRotated = RotatedDraws();
    std::vector<Turn> mTurns;
};

Bench::ImageFontLine& Line()
{
    static Bench::ImageFontLine line(std::string(JORL_GAMEFONTS_DIR) + "/medium.txt", kText, 16, Baseline(0),
                                     WhiteColor);
    return line;
}

void Report(benchmark::State& state, double seconds)
{
    state.counters["ms/frame"] = seconds * 1e3 / double(state.iterations());
}

// 32: a 32-bit display; 16: an emulated 5-6-5 one.
void BM_Frame(benchmark::State& state)
{
    SetDebugSink([](const std::string&) {});
    InitSpanFillers();
    OurFrame frame(state.range(0) == 16 ? Platform::EmulatedDepth::Rgb565 : Platform::EmulatedDepth::None);
    Bench::ImageFontLine& line = Line();
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = Bench::ThreadSeconds();
        frame.Draw(line.Font(), line.Text());
        seconds += Bench::ThreadSeconds() - t0;
    }
    Report(state, seconds);
}

void BM_PixmanFrame(benchmark::State& state)
{
    PixmanFrame frame(state.range(0) == 16);
    Bench::ImageFontLine& line = Line();
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = Bench::ThreadSeconds();
        frame.Draw(line.Pieces());
        seconds += Bench::ThreadSeconds() - t0;
    }
    Report(state, seconds);
}

BENCHMARK(BM_Frame)->ArgName("bits")->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrame)->ArgName("bits")->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

JORL_COMPARE("Frame, 32-bit (goal: well under 3 ms)", "BM_Frame/bits:32", "BM_PixmanFrame/bits:32", 1.0);
JORL_COMPARE("Frame, 5-6-5", "BM_Frame/bits:16", "BM_PixmanFrame/bits:16", 1.0);

} // namespace
