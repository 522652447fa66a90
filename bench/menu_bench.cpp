// One frame of the main menu drawn in 32-bit software from the sample
// game's generated pictures: the background twice (without and with its
// separate alpha file), the logo, the 20 drops, the lights and shadows
// tinted by their pulses, the two fires (one mirrored and shrunk), the
// additive glows, the mist, all three lightning flashes and the five
// buttons. pixman composes the same pictures at the same places, through
// the same tints, over or added, in the same run.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PixmanPictures.h"
#include "SideBySide.h"
#include "engine/app/AppBase.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Matrix3x3.h"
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
    Jorl::MemoryImage mScreen;
};

MenuWorld& World()
{
    static MenuWorld world;
    return world;
}

Jorl::MemoryImage* Memory(Jorl::Image* image) { return dynamic_cast<Jorl::MemoryImage*>(image); }

// One cel of a strip of equal cels, as its own picture.
class Cels {
public:
    Cels(Jorl::Image* strip, int count)
    {
        Jorl::MemoryImage* from = Memory(strip);
        if (!from)
            return;
        const int w = from->mWidth / count, h = from->mHeight;
        for (int c = 0; c < count; ++c) {
            auto cel = std::make_unique<Jorl::MemoryImage>();
            cel->CreateEmpty(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    cel->GetPixels()[y * w + x] = from->GetPixels()[y * from->mWidth + c * w + x];
            cel->MarkBitsChanged();
            mCels.push_back(std::move(cel));
        }
    }
    Jorl::MemoryImage* At(int index) const
    {
        return index >= 0 && index < int(mCels.size()) ? mCels[size_t(index)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<Jorl::MemoryImage>> mCels;
};

// The menu's pictures laid out for pixman as its Draw lays them out.
class PixmanMenu {
public:
    explicit PixmanMenu(MainMenu& menu)
        : mPeer(kWidth, kHeight), mBorn(menu.mPictures[MainMenu::PIC_DROP_BORN], 3),
          mFlying(menu.mPictures[MainMenu::PIC_DROP_FLY], 7), mFire(menu.mPictures[MainMenu::PIC_FIRE_ANIM], 5)
    {
        const Jorl::Color white(255, 255, 255, 255);
        const Jorl::Color light1(255, 255, 255, menu.mLightAlpha1);
        const Jorl::Color light2(255, 255, 255, menu.mLightAlpha2);
        auto at = [&](Jorl::Image* image, int x, int y, const Jorl::Color& tint, bool additive) {
            if (Jorl::MemoryImage* picture = Memory(image))
                Place(picture, float(x), float(y), 1.0f, 1.0f, tint, additive);
        };
        at(menu.mBackground, 0, 0, white, false);
        at(menu.mPictures[MainMenu::PIC_LOGO], 21, 4, white, false);
        at(menu.mPictures[MainMenu::PIC_LOGO_ADD], 33, 3, white, true);
        for (const MenuParticle& p : menu.mParticles) {
            const bool born = p.mAge <= p.mBirthAge;
            Jorl::MemoryImage* cel = born ? mBorn.At(0) : mFlying.At(3);
            if (cel)
                Place(cel, p.mX - float(cel->mWidth) * 0.5f, p.mY - float(cel->mHeight) * 0.5f, p.mScale, p.mScale,
                      white, false);
        }
        at(menu.mBackgroundOver, 0, 0, white, false);
        at(menu.mPictures[MainMenu::PIC_SHADOW], 828, -1, light1, false);
        at(menu.mPictures[MainMenu::PIC_RING_ADD], 242, 695, light1, true);
        at(menu.mPictures[MainMenu::PIC_SHADOW1], 455, 629, light2, false);
        at(menu.mPictures[MainMenu::PIC_SHADOW3], 502, 428, light2, false);
        at(menu.mPictures[MainMenu::PIC_LIGHT], 408, 461, light2, false);
        at(menu.mPictures[MainMenu::PIC_LIGHT2], 513, 555, light2, false);
        at(menu.mPictures[MainMenu::PIC_ADD2], 492, 351, light2, true);
        at(menu.mPictures[MainMenu::PIC_CHAIN_ADD], 724, 62, light1, true);
        at(menu.mPictures[MainMenu::PIC_SKULL_ADD], 692, 486, light1, true);
        if (Jorl::MemoryImage* fire = mFire.At(0)) {
            Place(fire, 934, 163, 1.0f, 1.0f, white, false);
            Place(fire, 770.0f * 0.6f - float(fire->mWidth) * 0.6f, 640.0f * 0.6f, -0.6f, 0.6f, white, false);
        }
        at(menu.mPictures[MainMenu::PIC_FIRE_ADD], 737, -1, light1, true);
        at(menu.mPictures[MainMenu::PIC_FIRE_ADD2], 400, 317, light2, true);
        at(menu.mPictures[MainMenu::PIC_MIST], 295, 221, white, false);
        at(menu.mPictures[MainMenu::PIC_LIGHTNING_ADD1], 261, 81, white, true);
        at(menu.mPictures[MainMenu::PIC_LIGHTNING_ADD3], 41, 19, white, true);
        at(menu.mPictures[MainMenu::PIC_LIGHTNING_ADD2], 191, 84, white, true);
        at(menu.mPictures[MainMenu::PIC_LIGHTNING_ADD3], 41, 19, white, true);
        at(menu.mPictures[MainMenu::PIC_LIGHTNING_ADD4], 332, 105, white, true);
        for (ImageButton* button : menu.mButtons)
            at(button->mNormalImage, int(button->mX), int(button->mY), white, false);
    }

    void Draw() { mPeer.Draw(); }
    double Pixels() const { return mPeer.DrawnPixels(); }

private:
    // The picture's top-left corner at (x, y), scaled about that corner.
    void Place(Jorl::MemoryImage* picture, float x, float y, float sx, float sy, const Jorl::Color& tint,
               bool additive)
    {
        Jorl::Matrix3x3 m;
        m.Scale(sx, sy);
        m.Translate(x + float(picture->mWidth) * 0.5f * sx, y + float(picture->mHeight) * 0.5f * sy);
        mPeer.Add(picture, m, tint, additive);
    }

    Bench::PixmanPictures mPeer;
    Cels mBorn;
    Cels mFlying;
    Cels mFire;
};

void BM_MainMenuFrame(benchmark::State& state)
{
    MenuWorld& world = World();
    if (!world.mMenu->mBackground || !world.mMenu->mBackgroundOver) {
        state.SkipWithError("the generated menu pictures are missing");
        return;
    }
    PixmanMenu peer(*world.mMenu);
    Bench::SideBySide(state, peer.Pixels(), [&] { world.DrawFrame(); }, [&] { peer.Draw(); });
}

} // namespace

BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
