// The game on SDL's dummy video driver, closed through the window's close
// button and through the end of the session, from inside the process,
// without a question about hardware acceleration at exit: on the software
// renderer the game asks for 3-D and draws in software itself, and with 3-D
// in software chosen it draws through the renderer.
#include "GameTestSupport.h"

#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlTestEvents.h"
#include "engine/platform/video/DisplayDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;
using Jorl::Platform::SdlBackend;
namespace Push = Jorl::Platform::SdlTestEvents;

struct CloseCase {
    const char* name;
    bool quit;       // the session ends instead of the window closing
    bool software3D; // 3-D in software chosen
};

class WindowCloseTest : public testing::TestWithParam<CloseCase> {};

TEST_P(WindowCloseTest, TheRunEndsCleanly)
{
    StartFolder start;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    if (!backend)
        GTEST_SKIP() << "no SDL video: " << error;
    SdlBackend* sdl = backend.get();
    auto* app = new TestGameApp(std::move(backend));
    const bool software3D = GetParam().software3D;
    app->GetDisplayDriver()->SetOptions({.software3D = software3D});
    app->Init();
    Jorl::Platform::WindowHandle window = app->mMainWindow;
    const bool quit = GetParam().quit;
    std::thread closer([&] {
        // Once the game runs, has loaded and has gone through a few updates
        // (with the game drawn on every one, a slow build takes a while),
        // ask it to close.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((!app->mInMainLoop || !app->mLoadingCompleted || app->mUpdateCount <= 5) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (quit)
            Push::PushQuit();
        else
            Push::PushCloseRequest(*sdl, window);
    });
    testing::internal::CaptureStderr();
    app->Run();
    closer.join();
    EXPECT_TRUE(app->mClosing);
    EXPECT_TRUE(app->mLoadingCompleted);
    EXPECT_GT(app->mUpdateCount, 5);
    // The 3-D test failed on the software renderer and the game's request
    // for 3-D ended in software drawing; chosen, the test passed cleanly and
    // the game switched 3-D on. Neither needs a question at exit.
    EXPECT_EQ(app->Is3DTestPassed(), software3D);
    EXPECT_EQ(app->Is3DTestClean(), software3D);
    EXPECT_EQ(app->Is3DAccelerated(), software3D);
    delete app;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("Hardware Acceleration"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowCloseTest,
                         testing::Values(CloseCase{"close_button", false, true}, CloseCase{"end_of_session", true, false}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
