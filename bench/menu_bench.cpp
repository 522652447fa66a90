// One frame of the main menu drawn in 32-bit software from the sample
// game's generated pictures: the background twice (without and with its
// separate alpha file), the logo, the 20 drops, the lights and shadows
// tinted by their pulses, the two fires (one mirrored and shrunk), the
// additive glows, the mist, all three lightning flashes and the five
// buttons. pixman makes the same drawing calls (RecordedFrame.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/Harness.h"
#include "bench/RecordedFrame.h"
#include "engine/app/AppBase.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MainMenu.h"
#include "tests/engine/platform/TempFolder.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The menu in a folder whose data are the generated ones, every flash on,
// the lights at half their pulse.
class MenuWorld {
public:
    MenuWorld()
    {
        Jorl::InitSpanFillers();
        mOldFolder = Jorl::Platform::CurrentFolder();
        std::filesystem::create_directory_symlink(JORL_GAME_DATA, mFolder.Path() + "/data");
        Jorl::Platform::ChangeFolder(mFolder.Path());
        mApp = std::make_unique<Jorl::JorlAppBase>(std::make_unique<Jorl::Platform::HeadlessBackend>());
        srand(1);
        mMenu = std::make_unique<MainMenu>();
        mMenu->mShown = true;
        for (bool& flash : mMenu->mLightning)
            flash = true;
        mMenu->mLightAlpha1 = 180;
        mMenu->mLightAlpha2 = 120;
        mMenu->mFireClock = 0.37f;
        mScreen.CreateEmpty(kWidth, kHeight);
    }
    ~MenuWorld()
    {
        mMenu.reset();
        mApp.reset();
        Jorl::Platform::ChangeFolder(mOldFolder);
    }

    void DrawFrame()
    {
        Jorl::Graphics g(&mScreen);
        mMenu->Draw(&g);
    }

    Jorl::Platform::Testing::TempFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<Jorl::JorlAppBase> mApp;
    std::unique_ptr<MainMenu> mMenu;
    Bench::RecordingImage mScreen;
};

MenuWorld& World()
{
    static MenuWorld world;
    return world;
}


} // namespace

JORL_FIGURE({"Menu/Frame", "Main menu frame", "pixman", 1.0, [](bool) {
    MenuWorld& world = World();
    if (!world.mMenu->mBackground || !world.mMenu->mBackgroundOver) {
        std::fprintf(stderr, "menu_bench: the generated menu pictures are missing\n");
        std::exit(1);
    }
    return Bench::FrameWork(world.mScreen, [&world] { world.DrawFrame(); },
                            {6, 0.001, "rounding (ours shifts by 256 where pixman divides by 255, layer on layer); the rotated "
                                       "blits' edges (ours leaves pixels short of four texels, pixman mixes in "
                                       "transparency)"});
}});
