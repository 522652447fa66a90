#pragma once
// The diary and the tutorial over the sample game's data on the headless
// backend: its pictures, texts and image fonts, the level manager's scenes,
// and the in-game root widget through which the pointer reaches the
// tutorial first. Each test starts with a new diary and tutorial.
#include "tests/game/scene/GameDataFixture.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"
#include "game/scene/GameWidget.h"
#include "game/scene/LevelManager.h"
#include "game/scene/ObjectState.h"
#include "game/scene/SceneObject.h"
#include "game/ui/Diary.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Tutorial.h"
#include "engine/util/Fnv1a.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace OverlayTest {

class OverlayFixture : public SceneTest::GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        Diary::DeleteInstance();
        Tutorial::DeleteInstance();
        gSmallFont = new Jorl::ImageFont(mApp.get(), "data/fonts/small.txt");
        gDiaryFont = new Jorl::ImageFont(mApp.get(), "data/fonts/diary.txt");
        SoundBank::GetInstance()->Reset();
        mApp->mDebugKeysEnabled = true; // the bank's history lists every sound started
        InterfacePanel::GetInstance()->mDiaryFlash = -1.0f;
        InterfacePanel::GetInstance()->mHintCharge = 0.0f;
    }

    void TearDown() override
    {
        mWidget.reset();
        Diary::DeleteInstance();
        Tutorial::DeleteInstance();
        delete gSmallFont;
        gSmallFont = nullptr;
        delete gDiaryFont;
        gDiaryFont = nullptr;
        SoundBank::GetInstance()->Reset();
        mApp->mDebugKeysEnabled = false;
        GameDataFixture::TearDown();
    }

    // The root widget, made once; it builds the tutorial and lets it and
    // the diary reach the current scene.
    GameWidget& Widget()
    {
        if (!mWidget)
            mWidget = std::make_unique<GameWidget>();
        return *mWidget;
    }

    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            Widget().Update();
    }

    // The sounds started since the last call.
    static std::vector<std::wstring> Played()
    {
        SoundBank* bank = SoundBank::GetInstance();
        std::vector<std::wstring> names;
        for (const auto& entry : bank->mHistory)
            names.push_back(entry.text);
        bank->mHistory.clear();
        return names;
    }

    // The same without the ticks of changing hover captions and the
    // panel's slides, which follow the pointer.
    static std::vector<std::wstring> PlayedForItems()
    {
        auto names = Played();
        std::erase_if(names, [](const std::wstring& name) {
            return name == L"regular_click" || name == L"iface_panel_up" || name == L"iface_panel_down";
        });
        return names;
    }

    std::wstring StateOf(const wchar_t* object)
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        SceneObject* found = level ? level->FindObject(object) : nullptr;
        ObjectState* state = found ? found->GetCurrentState() : nullptr;
        return state ? state->mName : L"(none)";
    }

    // A 1024 x 768 frame, black first, drawn by the function.
    template <typename DrawFn>
    static std::unique_ptr<Jorl::MemoryImage> Frame(DrawFn draw)
    {
        auto screen = std::make_unique<Jorl::MemoryImage>();
        screen->CreateEmpty(1024, 768);
        Jorl::Graphics g(screen.get());
        g.SetColor(Jorl::Color(0, 0, 0, 255));
        g.FillRect(0, 0, 1024, 768);
        draw(g);
        return screen;
    }

    static uint32_t At(Jorl::MemoryImage& image, int x, int y)
    {
        return image.GetPixels()[size_t(y) * size_t(image.GetWidth()) + size_t(x)];
    }

    // FNV-1a over the pixels; the frame is also written beside the test's
    // output, to look at when the hash moves.
    static uint64_t Hash(Jorl::MemoryImage& image, const std::string& name)
    {
        const uint32_t* pixels = image.GetPixels();
        const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
        if (const char* out = std::getenv("JORL_TEST_TMP")) {
            std::filesystem::create_directories(out);
            ImageLib::Image picture;
            if (picture.Allocate(image.GetWidth(), image.GetHeight())) {
                std::copy(pixels, pixels + count, picture.GetBits());
                ImageLib::WritePNG(std::string(out) + "/" + name + ".png", picture);
            }
        }
        return Jorl::Fnv1a64().AddWords(pixels, count).Value();
    }

    std::unique_ptr<GameWidget> mWidget;
};

} // namespace OverlayTest
