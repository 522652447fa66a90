// A ghost gathering (1000 turned stars, drawn additively and faded by their
// tint) and a shower of rain (500 drops stretched to half or full size and
// faded) drawn over a full-screen scene picture in 32-bit software: the
// row's time is one frame, the picture and then the effect. pixman
// composes the same picture and the same sprites through the same
// transforms and fades in the same run (the halved drops averaged by its
// box filter, as our stretch averages them). And the ghost's construction from a
// sparse mask, whose stars are placed by drawing pixels until one is opaque.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxGhost.h"
#include "game/fx/FxImages.h"
#include "game/fx/FxRainSnow.h"
#include "tests/engine/platform/TempFolder.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void WritePicture(const std::string& path, int width, int height, uint32_t (*pixel)(int, int, int, int))
{
    ImageLib::Image picture;
    picture.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.GetBits()[y * width + x] = pixel(x, y, width, height);
    ImageLib::WritePNG(path, picture);
}

// A soft disc: its alpha falls off from the middle to the rim.
uint32_t Glow(int x, int y, int w, int h, uint32_t rgb)
{
    const double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
    const double d = std::sqrt(dx * dx + dy * dy);
    return uint32_t(d >= 1 ? 0 : int((1 - d) * 255)) << 24 | rgb;
}

// The application, in a folder holding the effects' pictures: the star, the
// rain drop and a ghost mask that is only a 6-pixel outline (one pixel in
// six opaque).
class FxWorld {
public:
    FxWorld()
    {
        Jorl::InitSpanFillers();
        mOldFolder = Jorl::Platform::CurrentFolder();
        Jorl::Platform::MakeFolderTree(mFolder / "data/fx");
        Jorl::Platform::MakeFolderTree(mFolder / "data/L35");
        WritePicture(mFolder / "data/fx/single_blue_star.png", 32, 32,
                     [](int x, int y, int w, int h) { return Glow(x, y, w, h, 0x7FC0FF); });
        WritePicture(mFolder / "data/fx/rain_drop.png", 4, 32,
                     [](int, int y, int, int h) { return uint32_t(y * 255 / (h - 1)) << 24 | 0xD8E4FFu; });
        WritePicture(mFolder / "data/L35/ghost_mask.png", 128, 192, [](int x, int y, int w, int h) {
            const bool edge = x < 6 || y < 6 || x >= w - 6 || y >= h - 6;
            return edge ? 0xFFFFFFFFu : 0u;
        });
        Jorl::Platform::ChangeFolder(mFolder.Path());
        mApp = std::make_unique<Jorl::JorlAppBase>(std::make_unique<Jorl::Platform::HeadlessBackend>());

        mBackground.CreateEmpty(kWidth, kHeight);
        uint32_t* pixels = mBackground.GetPixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[y * kWidth + x] =
                    0xFF000000u | uint32_t(x * 160 / kWidth) << 16 | uint32_t(y * 160 / kHeight) << 8 | 80u;
        mBackground.MarkBitsChanged();
        mScreen.CreateEmpty(kWidth, kHeight);
    }
    ~FxWorld()
    {
        FreeFxImages();
        mApp.reset();
        Jorl::Platform::ChangeFolder(mOldFolder);
    }

    void DrawFrame(FxBaseClass& effect)
    {
        Jorl::Graphics g(&mScreen);
        g.DrawImage(&mBackground, 0, 0);
        effect.Draw(&g);
    }

    Jorl::Platform::Testing::TempFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<Jorl::JorlAppBase> mApp;
    Jorl::MemoryImage mBackground;
    Jorl::MemoryImage mScreen;
};

FxWorld& World()
{
    static FxWorld world;
    return world;
}

// A picture in pixman's premultiplied words.
struct PixmanPicture {
    explicit PixmanPicture(Jorl::MemoryImage& from)
        : mWidth(from.mWidth), mHeight(from.mHeight), mPixels(size_t(mWidth) * size_t(mHeight))
    {
        const uint32_t* p = from.GetPixels();
        for (size_t i = 0; i < mPixels.size(); ++i) {
            const uint32_t a = p[i] >> 24;
            mPixels[i] = a << 24 | ((p[i] >> 16 & 255) * a / 255) << 16 | ((p[i] >> 8 & 255) * a / 255) << 8 |
                         (p[i] & 255) * a / 255;
        }
        mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, mWidth, mHeight, mPixels.data(), mWidth * 4);
        pixman_image_set_filter(mImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    ~PixmanPicture() { pixman_image_unref(mImage); }
    PixmanPicture(const PixmanPicture&) = delete;
    PixmanPicture& operator=(const PixmanPicture&) = delete;

    int mWidth, mHeight;
    std::vector<uint32_t> mPixels;
    pixman_image_t* mImage;
};

pixman_image_t* Fade(int alpha)
{
    const pixman_color_t c = {uint16_t(alpha * 257), uint16_t(alpha * 257), uint16_t(alpha * 257),
                              uint16_t(alpha * 257)};
    return pixman_image_create_solid_fill(&c);
}

// One sprite as pixman draws it: the inverse of its drawing transform, its
// fade and the screen rectangle it covers.
struct Sprite {
    pixman_transform_t mInverse;
    pixman_image_t* mMask;
    int mLeft, mTop, mWidth, mHeight;
    // A shrunk sprite is averaged over the area under each pixel, as our
    // smooth stretch does: pixman's separable box filter.
    pixman_fixed_t* mBox = nullptr;
    int mBoxCount = 0;
};

class PixmanFrame {
public:
    explicit PixmanFrame(Jorl::MemoryImage& background) : mBackground(background)
    {
        mDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, kWidth * 4);
    }
    ~PixmanFrame()
    {
        for (Sprite& s : mSprites) {
            pixman_image_unref(s.mMask);
            free(s.mBox);
        }
        pixman_image_unref(mDest);
    }

    // A picture turned by degrees, scaled and centred on (x, y).
    void AddTurned(const PixmanPicture& p, float degrees, float scale, float x, float y, int alpha)
    {
        const double r = degrees * 3.14159265358979 / 180, c = std::cos(r), s = std::sin(r);
        // dest -> source: undo the move, the turn and the scale, then from the centre to the corner.
        const double ia = c / scale, ib = s / scale, id = -s / scale, ie = c / scale;
        const double ic = -(ia * x + ib * y) + p.mWidth * 0.5, ig = -(id * x + ie * y) + p.mHeight * 0.5;
        Sprite sprite;
        sprite.mInverse = {{{pixman_double_to_fixed(ia), pixman_double_to_fixed(ib), pixman_double_to_fixed(ic)},
                            {pixman_double_to_fixed(id), pixman_double_to_fixed(ie), pixman_double_to_fixed(ig)},
                            {0, 0, pixman_fixed_1}}};
        sprite.mMask = Fade(alpha);
        const double half = std::hypot(p.mWidth, p.mHeight) * scale / 2;
        sprite.mLeft = int(std::floor(x - half));
        sprite.mTop = int(std::floor(y - half));
        sprite.mWidth = sprite.mHeight = int(std::ceil(2 * half)) + 1;
        mSprites.push_back(sprite);
    }
    // A picture stretched to width x height at (x, y).
    void AddStretched(const PixmanPicture& p, int x, int y, int width, int height, int alpha)
    {
        const double sx = double(p.mWidth) / width, sy = double(p.mHeight) / height;
        Sprite sprite;
        sprite.mInverse = {{{pixman_double_to_fixed(sx), 0, pixman_double_to_fixed(-x * sx)},
                            {0, pixman_double_to_fixed(sy), pixman_double_to_fixed(-y * sy)},
                            {0, 0, pixman_fixed_1}}};
        sprite.mMask = Fade(alpha);
        sprite.mLeft = x, sprite.mTop = y, sprite.mWidth = width, sprite.mHeight = height;
        if (width != p.mWidth || height != p.mHeight)
            sprite.mBox = pixman_filter_create_separable_convolution(
                &sprite.mBoxCount, sprite.mInverse.matrix[0][0], sprite.mInverse.matrix[1][1], PIXMAN_KERNEL_IMPULSE,
                PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
        mSprites.push_back(sprite);
    }

    void Draw(PixmanPicture& sprite, pixman_op_t op)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, mBackground.mImage, nullptr, mDest, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        for (Sprite& s : mSprites) {
            pixman_image_set_transform(sprite.mImage, &s.mInverse);
            if (s.mBox)
                pixman_image_set_filter(sprite.mImage, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, s.mBox, s.mBoxCount);
            else
                pixman_image_set_filter(sprite.mImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_composite32(op, sprite.mImage, s.mMask, mDest, s.mLeft, s.mTop, 0, 0, s.mLeft, s.mTop,
                                     s.mWidth, s.mHeight);
        }
    }

    double Pixels() const
    {
        double pixels = double(kWidth) * kHeight;
        for (const Sprite& s : mSprites)
            pixels += double(s.mWidth) * s.mHeight;
        return pixels;
    }

    PixmanPicture mBackground;
    pixman_image_t* mDest;
    std::vector<Sprite> mSprites;
};

Jorl::MemoryImage* LoadSprite(const char* path)
{
    return World().mApp->GetImage(path, true);
}

// At 1.5 s every star of the gathering ghost shows, most still in flight.
void BM_GhostFrame(benchmark::State& state)
{
    FxWorld& world = World();
    Jorl::SeedRandom(17);
    FxGhost ghost(FxGhost::kMembers[6]);
    for (int i = 0; i < 150; ++i)
        ghost.Update();
    std::unique_ptr<Jorl::MemoryImage> star(LoadSprite("data/fx/single_blue_star"));
    PixmanPicture peerStar(*star);
    PixmanFrame peer(world.mBackground);
    for (const FxGhost::Star& s : ghost.mStars) {
        const float q = std::min(s.mT / s.mDuration, 1.0f);
        const float f = q < 0.15f ? q / 0.15f : q > 0.85f ? 1 - (q - 0.85f) / 0.15f : 1.0f;
        if (s.mT >= 0)
            peer.AddTurned(peerStar, s.mAngle, s.mScale, std::floor(s.mX), std::floor(s.mY), int(f * 255));
    }
    state.counters["stars"] = double(peer.mSprites.size());
    Bench::SideBySide(state, peer.Pixels(), [&] { world.DrawFrame(ghost); },
                      [&] { peer.Draw(peerStar, PIXMAN_OP_ADD); });
}

// Every drop of the shower in flight at once, spread along its path.
void BM_RainFrame(benchmark::State& state)
{
    FxWorld& world = World();
    Jorl::SeedRandom(18);
    FxRain rain;
    int i = 0;
    for (FxFalling::Particle& p : rain.mParticles)
        p.mT = p.mLife * float(i++ % 97) / 97 - 0.01f;
    rain.Update();
    std::unique_ptr<Jorl::MemoryImage> drop(LoadSprite("data/fx/rain_drop"));
    PixmanPicture peerDrop(*drop);
    PixmanFrame peer(world.mBackground);
    for (const FxFalling::Particle& p : rain.mParticles)
        peer.AddStretched(peerDrop, int(p.mX), int(p.mY), int(float(drop->mWidth) * p.mScale),
                          int(float(drop->mHeight) * p.mScale), p.mAlpha);
    state.counters["drops"] = double(peer.mSprites.size());
    Bench::SideBySide(state, peer.Pixels(), [&] { world.DrawFrame(rain); },
                      [&] { peer.Draw(peerDrop, PIXMAN_OP_OVER); });
}

// The thousand stars of L35's ghost placed on its outline mask: the star
// and the mask are read from their files, the mask searched by rejection.
void BM_GhostConstructSparseMask(benchmark::State& state)
{
    World();
    Jorl::SeedRandom(19);
    Bench::Alone(state, 1000, [] { benchmark::DoNotOptimize(FxGhost(FxGhost::kMembers[6]).mStars.size()); });
}

} // namespace

BENCHMARK(BM_GhostFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RainFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostConstructSparseMask)->UseManualTime()->Unit(benchmark::kMillisecond);
