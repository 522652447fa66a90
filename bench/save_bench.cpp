// Saving and loading a player's game whose episode holds 40 scenes of 100
// changed objects each: every scene change writes the save on the main
// thread. Expat reads the same save file as the anchor for the reading
// (ours checks the file and builds the game's parts from it, expat only
// reads it through: the target says how much more ours may take).
#include "bench/ExpatFile.h"
#include "bench/Harness.h"
#include "engine/util/Folders.h"
#include "game/program/GameSaveParts.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kScenes = 40;
constexpr int kObjects = 100;

// The episode's states as a long game leaves them: every object changed,
// a few clues, puzzles and texts per scene.
void FillEpisode()
{
    LevelManager* levels = LevelManager::GetInstance();
    levels->Reset();
    levels->ChangeLevel(L"L07");
    for (int s = 0; s < kScenes; ++s) {
        auto state = std::make_unique<LevelState>();
        wchar_t name[16];
        std::swprintf(name, 16, L"L%02d", s + 1);
        state->mLevelName = name;
        for (int o = 0; o < kObjects; ++o)
            state->mObjects.push_back({L"object_" + std::to_wstring(o), L"state_" + std::to_wstring(o % 4), o * 37});
        state->mClues = {{1, L"letter"}, {2, L"ring"}, {3, L"coin & key"}};
        state->mMiniGames = {{L"3;1;4;1;5;9;2;6", 0, L"safe", L"safe_won"}, {L"", 2, L"tiles", L""}};
        state->mTexts = {{L"HINT_" + std::to_wstring(s), 1500}};
        levels->mPendingStates[name] = std::move(state);
    }
}

struct Folder {
    std::string path;
    Folder()
    {
        const char* base = std::getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/jorl-save-bench-XXXXXX";
        if (!mkdtemp(path.data()))
            std::abort();
        Jorl::SetAppDataFolder(path);
        ProfileManager* pm = ProfileManager::GetInstance();
        pm->mCurrentName = L"Bench";
        pm->mCurrentNumber = 0;
        pm->mNames = {L"Bench"};
        pm->mNameToNumber = {{L"Bench", 0}};
        pm->mNumberToName = {{0, L"Bench"}};
        RegisterGameSaveParts();
        FillEpisode();
        if (!pm->SaveGame(false))
            std::abort();
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

void BM_SaveEpisode(benchmark::State& state)
{
    TheFolder();
    ProfileManager* pm = ProfileManager::GetInstance();
    for (auto _ : state) {
        if (!pm->SaveGame(false))
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(pm->SaveFilePath())));
}

// The start-up check of the file, then reading it into the game's parts.
void BM_LoadEpisode(benchmark::State& state)
{
    TheFolder();
    ProfileManager* pm = ProfileManager::GetInstance();
    for (auto _ : state) {
        pm->LoadGame();
        if (LevelManager::GetInstance()->mPendingStates.size() != size_t(kScenes))
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(pm->SaveFilePath())));
}

// Expat over the same file, looking at every element and attribute; the
// elements it found.
size_t ReadWithExpat(const std::string& path)
{
    size_t counts[2] = {0, 0};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, counts);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** attributes) {
            auto* c = static_cast<size_t*>(data);
            ++c[0];
            for (; *attributes; attributes += 2)
                ++c[1];
        },
        [](void* data, const XML_Char*) { ++static_cast<size_t*>(data)[0]; });
    Bench::ParseFileWithExpat(parser, path);
    XML_ParserFree(parser);
    return counts[0];
}

} // namespace

BENCHMARK(BM_SaveEpisode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEpisode)->Unit(benchmark::kMillisecond);

JORL_FIGURE({"LoadEpisode", "Save read, 40 scenes x 100 objects (check + read)", "expat", 0.25, [](bool) {
    TheFolder();
    auto found = std::make_shared<std::pair<size_t, size_t>>();
    const std::string path = ProfileManager::GetInstance()->SaveFilePath();
    Bench::Work w;
    w.ours = [found] {
        ProfileManager::GetInstance()->LoadGame();
        found->first = LevelManager::GetInstance()->mPendingStates.size();
    };
    w.anchor = [found, path] { found->second = ReadWithExpat(path); };
    w.check = [found]() -> std::string {
        if (found->first != size_t(kScenes))
            return "ours read " + std::to_string(found->first) + " scenes of " + std::to_string(kScenes);
        if (found->second == 0)
            return "expat found no elements";
        return {};
    };
    w.units = double(std::filesystem::file_size(path));
    w.unit = "MB/s";
    w.keep = found;
    return w;
}});
