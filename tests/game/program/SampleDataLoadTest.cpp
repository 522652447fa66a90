// The game started headless on the sample data the tools make: the first
// loading runs to its end, the front end takes over and frames go by
// without a single message box, from loose files and from the archive;
// every scene of the game is read on the way.
// Each test is a process of its own, so each first loading is a first one.
#include "GameTestSupport.h"

#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/util/StringUtil.h"
#include "game/audio/SoundBank.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using GameTest::StartFolder;
using GameTest::TestGameApp;
using Jorl::Platform::HeadlessBackend;

std::string Transcript(const std::vector<Jorl::Platform::MessageBoxRecord>& boxes)
{
    std::string text;
    for (const auto& box : boxes)
        text += Jorl::WStringToUtf8(box.caption) + ": " + Jorl::WStringToUtf8(box.text) + "\n";
    return text;
}

// Starts the game in `start` (its text table the sample game's), runs the
// first loading while the main thread serves its boxes, then a few seconds
// of frames; the boxes shown on the way.
std::string LoadAndRun(const StartFolder& start)
{
    fs::copy_file(std::string(JORL_SOURCE_DIR) + "/data/locbase.xml", start.Path() + "/data/locbase.xml",
                  fs::copy_options::overwrite_existing);
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend* window = backend.get();
    TestGameApp app(std::move(backend));
    app.Init();
    app.StartLoadingThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!app.mLoadingDone && std::chrono::steady_clock::now() < deadline) {
        app.LoopStep(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(app.mLoadingDone) << Transcript(window->MessageBoxTranscript());
    // A missing entry is silent: the sounds are checked one by one.
    for (const wchar_t* sound : GameTest::kPreloadedSounds)
        EXPECT_TRUE(SoundBank::GetInstance()->IsSoundLoaded(sound)) << Jorl::WStringToUtf8(sound);
    app.OnLoadingCompleted();
    // A new game starts at the town gate: a later loading run brings it in.
    LevelManager* levels = LevelManager::GetInstance();
    levels->mNextLevelName = L"L01";
    levels->Update();
    for (int frame = 0; frame < 300 || (!levels->IsLevelLoaded(L"L01") && frame < 30000); ++frame) {
        app.LoopStep(nullptr);
        app.TryUpdateFrame();
    }
    EXPECT_TRUE(levels->IsLevelLoaded(L"L01"));
    // Every other scene, read as a script that tests another scene's
    // object reads it: at once, with its pictures, on the main thread.
    for (const wchar_t* scene : {L"L01_ST", L"L02", L"L02_S01", L"L03", L"L04", L"L05_S01", L"L05_S02", L"L06",
                                 L"L07_S01", L"L09", L"L09_S01", L"L10_S01", L"L11", L"L15", L"L15_S01", L"L28CS",
                                 L"LGoodCity", L"LCredits", L"LFin", L"CE00"}) {
        Level* level = levels->GetLevel(scene);
        EXPECT_TRUE(level && level->mObjects.size() >= 3) << Jorl::WStringToUtf8(scene);
    }
    return Transcript(window->MessageBoxTranscript());
}

TEST(SampleDataLoadTest, FromLooseFilesNoBoxShows)
{
    StartFolder start;
    for (const auto& entry : fs::directory_iterator(JORL_GAME_DATA))
        if (entry.path().filename() != "locbase.xml")
            start.LinkGeneratedData(entry.path().filename().string());
    EXPECT_EQ(LoadAndRun(start), "");
}

TEST(SampleDataLoadTest, FromTheArchiveNoBoxShows)
{
    // Only what must stay loose is beside the archive: the music, which
    // its library opens from disk, and the text table.
    StartFolder start;
    fs::copy_file(std::string(JORL_GAME_BUILD_DIR) + "/main.pak", start.Path() + "/main.pak");
    start.LinkGeneratedData("music");
    EXPECT_EQ(LoadAndRun(start), "");
}

} // namespace
