// A scene change to the sample game's L01 (read from the build's data with
// its generated pictures and text table) while the main thread keeps its
// 10 ms ticks: the time from ChangeLevel until the target is loaded on the
// loading thread and handed over, the longest main-thread update meanwhile
// and how many took over 10 ms (the goal: none; on a busy machine a
// preempted tick can). The change starts from L02, already
// loaded; between changes L01 is unloaded and its pictures freed, so every
// change reads and decodes it again. No other library loads our scenes, so
// the figures stand alone, with no anchor beside them.
#include <benchmark/benchmark.h>

#include "engine/platform/files/FileSystem.h"
#include "game/app/TextTable.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "tests/engine/app/TestApp.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One main-thread tick as the game runs it: the application's completion
// step first (the game clears the manager's loading flag there once the
// loading thread has ended; nothing else does), then the manager's update.
void Tick(Jorl::Testing::TestApp& app, LevelManager& levels)
{
    if (levels.mLoading && app.mLoadingDone.load(std::memory_order_acquire))
        levels.mLoading = false;
    levels.Update();
}

// Ticks without pause until the change in progress is over; false if it
// never ends (a load that never hands over would hold the fade for good).
bool FinishChange(Jorl::Testing::TestApp& app, LevelManager& levels)
{
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(30);
    while (levels.IsChangePending() || levels.mTimer >= 0.0f) {
        if (Clock::now() > limit)
            return false;
        Tick(app, levels);
        if (levels.mLoading)
            std::this_thread::yield();
    }
    return true;
}

void BM_ChangeLevelToReady(benchmark::State& state)
{
    const std::string oldFolder = Jorl::Platform::CurrentFolder();
    Jorl::Platform::ChangeFolder(JORL_GAME_DIR);
    {
        Jorl::Testing::TestApp app;
        TextTable texts;
        gTextTable = &texts;
        LoadTextTable(L"data/locbase.xml");
        LevelManager& levels = *LevelManager::GetInstance();
        app.mLoadingWork = [&levels] { levels.LoadLevel(levels.mNextLevelName); };
        levels.ChangeLevel(L"L02");
        if (!FinishChange(app, levels))
            state.SkipWithError("the change to L02 never ended");

        double longest = 0.0;
        int overBudget = 0;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            levels.ChangeLevel(L"L01");
            Clock::time_point next = start;
            bool ready = false;
            while (Clock::now() - start < std::chrono::seconds(30)) {
                const Clock::time_point before = Clock::now();
                Tick(app, levels);
                const double took = Ms(Clock::now() - before);
                longest = std::max(longest, took);
                overBudget += took > 10.0 ? 1 : 0;
                if (!levels.mLoading && levels.IsLevelLoaded(L"L01") &&
                    levels.GetLevel(L"L01")->mReady.load(std::memory_order_acquire)) {
                    ready = true;
                    break;
                }
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            if (!ready) {
                state.SkipWithError("L01 never became ready");
                break;
            }
            state.PauseTiming();
            if (!FinishChange(app, levels) || (levels.ChangeLevel(L"L02"), !FinishChange(app, levels))) {
                state.SkipWithError("a change never ended");
                break;
            }
            levels.UnloadLevel(L"L01");
            levels.Update(); // runs the unload
            // The game frees unused pictures every frame: each change reads
            // and decodes L01's pictures again.
            app.PurgeSharedImages();
            state.ResumeTiming();
        }
        state.counters["longest_update_ms"] = longest;
        state.counters["updates_over_10ms"] = overBudget;
        LevelManager::DeleteInstance();
        gTextTable = nullptr;
    }
    Jorl::Platform::ChangeFolder(oldFolder);
}
BENCHMARK(BM_ChangeLevelToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
