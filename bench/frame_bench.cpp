// One typical frame drawn in software, in milliseconds per frame: a
// 1024 x 768 background, 200 alpha sprites of 64 x 64 (a quarter of them
// colourised, a tenth additive), 30 lines of the game's medium image font,
// 5 rotated sprites, and the present, through the drawing context onto the
// screen image of a display of 32 bits and of 5-6-5. Beside it pixman makes
// the same drawing calls (RecordedFrame.h: the background copied, the
// sprites over or added, the tints as colour multiplies, the turned
// sprites bilinear, the text through its glyph cache) into a surface of
// the same format, which the same presenter then shows, as ours shows its
// primary surface after copying the frame there.
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/video/Surface.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/DebugOutput.h"
#include "tests/engine/display/DisplayTestHost.h"
#include "tools/mkfont/FileFontHost.h"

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

// The frame's drawing calls, the same whatever the destination.
struct FrameDraws {
    std::vector<SpriteDraw> sprites = SpriteDraws();
    std::vector<RotatedDraw> rotated = RotatedDraws();

    void Draw(Graphics& g, Image* background, Image* sprite, ImageFont& font) const
    {
        g.DrawImage(background, 0, 0);
        for (const SpriteDraw& d : sprites) {
            g.SetTintImages(d.tinted);
            g.SetColor(d.color);
            g.SetDrawMode(d.additive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
            g.DrawImage(sprite, d.x, d.y);
        }
        g.SetTintImages(false);
        g.SetDrawMode(DRAWMODE_NORMAL);
        for (const RotatedDraw& r : rotated)
            g.DrawImageRotated(sprite, r.x, r.y, r.angle);
        g.SetFont(&font);
        g.SetColor(WhiteColor);
        for (int line = 0; line < kLines; ++line)
            g.DrawString(kText, 16, Baseline(line));
    }
};

// Both sides of one format: our display with its screen image and the
// pictures as the game leaves them (the opaque background in a surface; the
// font's sheets read into the display's images and palettised, as its
// descriptor's loading does), and pixman's replay of the same calls into a
// surface of its own that the same presenter shows.
class Frame {
public:
    explicit Frame(bool sixteen)
        : mSixteen(sixteen),
          mHost(mBackend, Platform::DisplayOptions{sixteen ? Platform::EmulatedDepth::Rgb565 : Platform::EmulatedDepth::None})
    {
        SetDebugSink([](const std::string&) {});
        InitSpanFillers();
        mHost.Display().Init(mHost.MakeWindow(true), true);
        mFontHost.mNewImage = [this] { return new DDImage(&mHost.Display()); };
        mFont = std::make_unique<ImageFont>(&mFontHost, std::string(JORL_GAMEFONTS_DIR) + "/medium.txt");
        const std::vector<uint32_t> background = BackgroundPixels(), sprite = SpritePixels();
        mBackground = std::make_unique<DDImage>(&mHost.Display());
        mBackground->AssignPixels(background.data(), kWidth, kHeight, true);
        mBackground->mSurfaceWanted = true;
        mSprite = std::make_unique<DDImage>(&mHost.Display());
        mSprite->AssignPixels(sprite.data(), kSprite, kSprite, true);
        // The calls, made once on a memory image that notes them.
        Bench::RecordingImage recorder;
        recorder.CreateEmpty(kWidth, kHeight);
        recorder.mRecording = true;
        Graphics g(&recorder);
        mDraws.Draw(g, mBackground.get(), mSprite.get(), *mFont);
        recorder.mRecording = false;
        // pixman's surface, in the display's format.
        const Platform::PixelFormat& format = sixteen ? Platform::kFormatRGB565 : Platform::kFormatXRGB8888;
        mSurface = std::make_shared<Platform::Surface>(nullptr, kWidth, kHeight, format, Platform::DDSCAPS_OFFSCREENPLAIN,
                                                       Platform::kNoWindow);
        Platform::SurfaceDesc desc;
        mSurface->Lock(nullptr, desc, Platform::DDLOCK_WAIT);
        mSurface->Unlock();
        mReplay = std::make_unique<Bench::PixmanReplay>(recorder.mCalls, kWidth, kHeight,
                                                       sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, desc.pixels,
                                                       desc.pitch);
    }

    void Ours()
    {
        Graphics g(mHost.Display().GetScreenImage());
        mDraws.Draw(g, mBackground.get(), mSprite.get(), *mFont);
        mHost.Display().Redraw(nullptr);
    }
    void Theirs()
    {
        mReplay->Draw();
        const Platform::WinRect whole{0, 0, kWidth, kHeight};
        mBackend.GetHeadlessPresenter().Present(mHost.Display().mWindow, *mSurface, {&whole, 1});
    }
    void Reset()
    {
        // Each frame starts from its opaque background; nothing to set back.
    }
    Bench::Picture OursPicture()
    {
        DDImage* screen = mHost.Display().GetScreenImage();
        mScreenWords.assign(size_t(kWidth) * kHeight, 0);
        if (screen->LockSurface()) {
            const Draw::SurfaceView v = screen->LockedView();
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(reinterpret_cast<uint8_t*>(mScreenWords.data()) + size_t(y) * size_t(v.pitch), v.Row(y),
                            size_t(v.pitch));
            mPitch = v.pitch;
            screen->UnlockSurface();
        }
        return Bench::Picture{mScreenWords.data(), kWidth, kHeight, mPitch,
                              mSixteen ? Bench::Layout::Rgb565 : Bench::Layout::Xrgb};
    }
    Bench::Picture TheirPicture() const { return mReplay->Result(); }
    double Pixels() const { return mReplay->DrawnPixels(); }

private:
    bool mSixteen;
    Platform::HeadlessBackend mBackend;
    DisplayTest::TestHost mHost;
    FileFontHost mFontHost;
    std::unique_ptr<ImageFont> mFont;
    std::unique_ptr<DDImage> mBackground, mSprite;
    FrameDraws mDraws;
    std::shared_ptr<Platform::Surface> mSurface;
    std::unique_ptr<Bench::PixmanReplay> mReplay;
    std::vector<uint32_t> mScreenWords;
    ptrdiff_t mPitch = 0;
};

Bench::Work FrameWork(bool sixteen)
{
    auto frame = std::make_shared<Frame>(sixteen);
    Frame* f = frame.get();
    Bench::Work w;
    w.ours = [f] { f->Ours(); };
    w.anchor = [f] { f->Theirs(); };
    w.oursPicture = [f] { return f->OursPicture(); };
    w.anchorPicture = [f] { return f->TheirPicture(); };
    w.tolerance = sixteen ? Bench::Tolerance{3, 0.005, "the 16-bit routes' own steps (a keep factor in 32nds, the "
                                                    "colour cut to 5 and 6 bits before it is added), text's shadow "
                                                    "under its face; the turned sprites' rims"}
                          : Bench::Tolerance{6, 0.002, "rounding (ours shifts by 256 where pixman divides by 255); "
                                                       "the turned sprites' rims"};
    w.units = f->Pixels();
    w.keep = frame;
    return w;
}

} // namespace

JORL_FIGURE({"Frame/32", "Frame, 32-bit (goal: under 3 ms)", "pixman", 1.0, [](bool) { return FrameWork(false); }});
JORL_FIGURE({"Frame/565", "Frame, 5-6-5", "pixman", 1.0, [](bool) { return FrameWork(true); }});
