// A ghost gathering (1000 turned stars, drawn additively and faded by their
// tint) and a shower of rain (500 drops stretched to half or full size and
// faded) drawn over a full-screen scene picture in 32-bit software: the
// figure is one frame, the picture and then the effect. pixman makes the
// same drawing calls (RecordedFrame.h: the stars nearest, as the matrix
// blit samples them unfiltered; the halved drops averaged by its box
// filter, as our smooth stretch averages them). And the ghost's
// construction from a sparse mask, whose stars are placed by drawing pixels
// until one is opaque.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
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
    Bench::RecordingImage mScreen;
};

FxWorld& World()
{
    static FxWorld world;
    return world;
}

// At 1.5 s every star of the gathering ghost shows, most still in flight.
JORL_FIGURE({"Atmosphere/GhostFrame", "Ghost: 1000 turned additive stars", "pixman", 1.0, [](bool) {
    FxWorld& world = World();
    Jorl::SeedRandom(17);
    auto ghost = std::make_shared<FxGhost>(FxGhost::kMembers[6]);
    for (int i = 0; i < 150; ++i)
        ghost->Update();
    Bench::Work w = Bench::FrameWork(world.mScreen, [&world, g = ghost.get()] { world.DrawFrame(*g); },
                                     {16, 0.002, "the rasteriser's own steps: alpha from 240 up is written "
                                                 "opaque, 8 and below is skipped; the additive sum divides by "
                                                 "256; the stars' edges"});
    w.keep = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<FxGhost>>>(w.keep, ghost);
    return w;
}});

// Every drop of the shower in flight at once, spread along its path.
JORL_FIGURE({"Atmosphere/RainFrame", "Rain: 500 stretched drops", "pixman", 1.0, [](bool) {
    FxWorld& world = World();
    Jorl::SeedRandom(18);
    auto rain = std::make_shared<FxRain>();
    int i = 0;
    for (FxFalling::Particle& p : rain->mParticles)
        p.mT = p.mLife * float(i++ % 97) / 97 - 0.01f;
    rain->Update();
    Bench::Work w = Bench::FrameWork(world.mScreen, [&world, r = rain.get()] { world.DrawFrame(*r); },
                                     {6, 0, "rounding (ours shifts by 256 where pixman divides by 255)"});
    w.keep = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<FxRain>>>(w.keep, rain);
    return w;
}});

// The thousand stars of L35's ghost placed on its outline mask: the star
// and the mask are read from their files, the mask searched by rejection.
void BM_GhostConstructSparseMask(benchmark::State& state)
{
    World();
    Jorl::SeedRandom(19);
    Bench::Alone(state, 1000, [] { benchmark::DoNotOptimize(FxGhost(FxGhost::kMembers[6]).mStars.size()); });
}

} // namespace

BENCHMARK(BM_GhostConstructSparseMask)->UseManualTime()->Unit(benchmark::kMillisecond);
