#pragma once
// The game in process on the sample data, headless: a private start folder
// with the built data linked in, the game's application started on the
// headless backend with its first loading under way, and its loop stepped
// one update at a time.
#include "GameTestSupport.h"

#include "engine/platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace GameTest {

class GameInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::copy_file(std::string(JORL_SOURCE_DIR) + "/data/locbase.xml", mStart.Path() + "/data/locbase.xml",
                      fs::copy_options::overwrite_existing);
        for (const auto& entry : fs::directory_iterator(JORL_GAME_DATA))
            if (entry.path().filename() != "locbase.xml")
                mStart.LinkGeneratedData(entry.path().filename().string());
        BeforeStart();
        auto backend = std::make_unique<Jorl::Platform::HeadlessBackend>();
        mWindow = backend.get();
        mApp = std::make_unique<TestGameApp>(std::move(backend));
        mApp->Init();
        mApp->StartLoadingThread();
    }

    // What a test lays out before the game starts (files of the player, a
    // full disk).
    virtual void BeforeStart() {}

    // Frames (one update each) until the condition holds; false after the
    // limit. Frames while the loading thread works or pictures decode beside
    // the loop (which hold the screens that wait for them) do not count:
    // they go at the machine's pace, so a busy machine gets up to a minute
    // more.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int frame = 0; frame < limit;) {
            if (done())
                return true;
            const bool machinePaced = mApp->mLoadingRunning || mApp->mImageBatchesRunning.load() > 0;
            if (!machinePaced || std::chrono::steady_clock::now() > deadline)
                ++frame;
            Step();
        }
        return done();
    }
    void Run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            Step();
    }
    void Step()
    {
        mApp->LoopStep(nullptr);
        mApp->TryUpdateFrame();
    }

    StartFolder mStart;
    Jorl::Platform::HeadlessBackend* mWindow = nullptr;
    std::unique_ptr<TestGameApp> mApp;
};

} // namespace GameTest
