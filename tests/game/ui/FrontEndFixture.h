#pragma once
// A started game over the sample game's generated data, headless, in a
// private start folder and application-data folder, driven as a player
// would: the widget manager's own input entry points, its update walk, and
// frames read back as pixels.
#include "../program/GameTestSupport.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/widget/Widget.h"
#include "engine/widget/WidgetManager.h"
#include "game/scene/LevelManager.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/Controller.h"
#include "game/ui/GameView.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MainMenu.h"
#include "game/ui/MenuWindowState.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "engine/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace FrontEndTest {

inline uint32_t PixelAt(Jorl::MemoryImage& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.GetWidth()) + size_t(x)];
}

// FNV-1a over the frame's pixels, as the run probe hashes the screen.
inline uint32_t FrameHash(Jorl::MemoryImage& image)
{
    return Jorl::Fnv1a32()
        .AddWords(image.GetPixels(), size_t(image.GetWidth()) * size_t(image.GetHeight()))
        .Value();
}

// What the application-data folder holds when the game starts.
enum class StartList {
    None,    // a first run
    Damaged, // a player list the start-up check sets aside
    Players, // a list of the given players, each with a new-game save
};

// The player list the game writes, for the players numbered in order; the
// first is current.
inline std::string PlayerListXml(const std::vector<std::string>& players, bool windowed = false)
{
    std::string xml = "<list cur=\"" + (players.empty() ? std::string() : players[0]) + "\" fullscreen=\"" +
                      (windowed ? "false" : "true") + "\" >\r\n\r\n";
    for (size_t i = 0; i < players.size(); ++i)
        xml += "\t<player name=\"" + players[i] + "\" num=\"" + std::to_string(i) +
               "\" sound=\"50\" music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\r\n";
    return xml + "\r\n</list>\r\n";
}

inline const char* const kNewGameSave = "<save>\r\n\r\n<episode cur_level=\"L01\" />\r\n\r\n</save>";

class FrontEnd {
public:
    explicit FrontEnd(StartList list = StartList::Players, const std::vector<std::string>& players = {"Player"})
    {
        namespace fs = std::filesystem;
        if (list == StartList::Damaged) {
            Jorl::Platform::MakeFolderTree(mStart.AppData());
            GameTest::WriteFile(mStart.AppData() + "List.xml",
                                "<list cur=\"Bo\" fullscreen=\"false\" >\r\n\t<player name");
        } else if (list == StartList::Players) {
            Jorl::Platform::MakeFolderTree(mStart.AppData());
            GameTest::WriteFile(mStart.AppData() + "List.xml", PlayerListXml(players));
            for (size_t i = 0; i < players.size(); ++i)
                GameTest::WriteFile(SavePath(int(i)), kNewGameSave);
        }
        for (const auto& entry : fs::directory_iterator(JORL_GAME_DATA))
            if (entry.path().filename() != "locbase.xml")
                mStart.LinkGeneratedData(entry.path().filename().string());
        fs::copy_file(std::string(JORL_SOURCE_DIR) + "/data/locbase.xml", mStart.Path() + "/data/locbase.xml",
                      fs::copy_options::overwrite_existing);
        // As the program does before anything is drawn.
        Jorl::InitSpanFillers();
        StartApp();
    }

    ~FrontEnd() { Quit(); }

    // Quits and starts the game again on the same folders.
    void Restart()
    {
        Quit();
        StartApp();
    }

    // The controller saves as it goes; the inventory goes with the
    // application its pictures belong to.
    void Quit() { mApp.reset(); }

    void Load()
    {
        // The loop runs meanwhile, but the tests count the controller's
        // updates from the end of loading: the loop does not update it.
        Jorl::WidgetManager* manager = mApp->mWidgetManager;
        const int flags = manager->mWidgetFlags;
        manager->mWidgetFlags &= ~Jorl::WIDGET_FLAG_UPDATE;
        mApp->StartLoadingThread();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Until the loop's completion step, at which the front end may take
        // over from the loading screen.
        while (!mApp->mLoadingCompleted && std::chrono::steady_clock::now() < deadline) {
            mApp->LoopStep(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        manager->mWidgetFlags = flags;
        ASSERT_TRUE(mApp->mLoadingCompleted);
        ASSERT_NE(mController->mLoadingScreen.load(), nullptr);
    }

    // Runs the loading, then the update that takes the loading screen down
    // and the click that ends the logos: the main menu shows.
    void ToMainMenu()
    {
        Load();
        mController->Update();
        mController->MouseDown(5, 5, 0, 1);
        mController->Update();
    }

    // From the main menu through the opening film into the first scene.
    void IntoPlay()
    {
        LevelManager* levels = LevelManager::GetInstance();
        // Pressed and let go over it: Start is left hovered.
        ClickButton(mController->mMainMenu->mButtons[MainMenu::BUTTON_START]);
        EXPECT_EQ(mController->mMainMenu->mButtons[MainMenu::BUTTON_START]->mState, ImageButton::STATE_HOVERED);
        // The opening film follows; Escape ends it.
        ASSERT_TRUE(UpdateUntil([&] { return mController->mIntro && mController->mIntro->mActive; }, 100));
        mController->KeyDown(27);
        ASSERT_TRUE(UpdateUntil([&] { return mController->mGameWidget->mInGame; }, 100));
        ASSERT_TRUE(
            UpdateUntil([&] { return levels->GetCurrentLevelName() == L"L01" && levels->mTimer < 0.0f; }, 1000));
    }

    // Updates through the application (its completion step included, which
    // ends a scene's background loading) until the condition holds.
    bool UpdateUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i)
            mApp->TryUpdateFrame();
        return done();
    }

    // Updates of the whole widget tree: the controller and the dialogs.
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager()->UpdateFrame();
    }

    // Updates of the controller alone, as the screens' tests count them.
    void ControllerUpdates(int count)
    {
        for (int i = 0; i < count; ++i)
            mController->Update();
    }

    // Input as the window delivers it, in canvas coordinates.
    void Move(int x, int y) { Manager()->MouseMove(x, y); }
    void Press(int x, int y)
    {
        Manager()->MouseMove(x, y);
        Manager()->MouseDown(x, y, Jorl::MOUSE_CODE_LEFT);
    }
    void Release(int x, int y) { Manager()->MouseUp(x, y, Jorl::MOUSE_CODE_LEFT); }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    // A click on the middle of a game button or a toolkit widget.
    void ClickButton(const ImageButton* button)
    {
        const Jorl::Rect r = button->GetRect();
        Click(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    }
    void ClickWidget(const Jorl::Widget* widget)
    {
        Click(widget->mX + widget->mWidth / 2, widget->mY + widget->mHeight / 2);
    }
    // The window a main-menu button opens, once its fade-in is over.
    template <class Window>
    Window* OpenFromMainMenu(int button, Window* Controller::*window)
    {
        ClickButton(mController->mMainMenu->mButtons[button]);
        Window* opened = mController->*window;
        EXPECT_EQ(opened->mState, MENU_FADING_IN);
        ControllerUpdates(51);
        EXPECT_EQ(opened->mState, MENU_SHOWN);
        return opened;
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            Manager()->KeyChar(uint16_t(c));
    }
    void Key(int key)
    {
        Manager()->KeyDown(key);
        Manager()->KeyUp(key);
    }

    Jorl::MemoryImage& Frame()
    {
        mFrame.CreateEmpty(1024, 768);
        Jorl::Graphics g(&mFrame);
        mController->Draw(&g);
        return mFrame;
    }

    void StartApp()
    {
        mApp = std::make_unique<GameTest::TestGameApp>(std::make_unique<Jorl::Platform::HeadlessBackend>());
        mApp->Init();
        mController = Controller::GetInstance();
        // The window's first activation raised the pause overlay; the tests
        // start after its fade.
        mController->mPauseOverlayAlpha = 0.0f;
    }

    Jorl::WidgetManager* Manager() const { return mApp->mWidgetManager; }
    std::string ListPath() const { return mStart.AppData() + "List.xml"; }
    std::string SavePath(int number) const
    {
        return mStart.AppData() + "SaveFile_" + std::to_string(number) + ".xml";
    }
    std::string ListXml() const { return GameTest::ReadFile(ListPath()); }

    GameTest::StartFolder mStart;
    std::unique_ptr<GameTest::TestGameApp> mApp;
    Controller* mController = nullptr;
    Jorl::MemoryImage mFrame;
};

} // namespace FrontEndTest
