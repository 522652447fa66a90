// Saving and loading a player's game whose episode holds 40 scenes of 100
// changed objects each: every scene change writes the save on the main
// thread. For the loading, expat is given the same work as ours: the
// start-up check of the whole file by the game's rules, then the read of
// the episode into the same scene states (names, states and times of the
// objects, the clues, mini-games and texts of each scene), which must come
// out equal to ours. It builds them straight from its callbacks, its best
// form; ours goes through the game's token reader.
#include "bench/ExpatFile.h"
#include "bench/Harness.h"
#include "engine/util/Folders.h"
#include "engine/util/StringUtil.h"
#include "game/program/GameSaveParts.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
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
        PlayerListEntry player;
        player.mName = L"Bench";
        player.mNumber = 0;
        pm->mPlayers = {player};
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

// The attribute of that name in expat's list, or null.
const XML_Char* Find(const XML_Char** attributes, const char* name)
{
    for (; *attributes; attributes += 2)
        if (std::strcmp(attributes[0], name) == 0)
            return attributes[1];
    return nullptr;
}

std::wstring Text(const XML_Char** attributes, const char* name)
{
    const XML_Char* value = Find(attributes, name);
    return value ? Jorl::Utf8ToWString(value) : std::wstring();
}

int Int(const XML_Char** attributes, const char* name)
{
    const XML_Char* value = Find(attributes, name);
    return value ? int(std::strtol(value, nullptr, 10)) : 0;
}

bool IsInt(const XML_Char* value)
{
    if (!value)
        return false;
    char* end = nullptr;
    std::strtol(value, &end, 10);
    return end != value;
}

// The start-up check's rules over expat's elements: the root "save"; at
// its top "tutorial", "inventory" and "music_manager" (their insides not
// looked at), "episode" with "cur_level" holding "level" elements of
// objects with a name, state and time, lists not looked into and a found
// item window with its item and text, "diary" with whole "pages", "guide"
// with a whole "page" and "intro" with "full_watched"; nothing else.
struct SaveCheck {
    int depth = 0;
    int skipBelow = -1; // inside an element whose insides are not looked at
    bool valid = true, closed = false;

    void Start(const char* name, const XML_Char** a)
    {
        const int at = depth++;
        if (skipBelow >= 0 && at > skipBelow)
            return;
        auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
        auto skip = [&] { skipBelow = at; };
        if (at == 0) {
            valid = valid && is("save");
        } else if (at == 1) {
            if (is("tutorial") || is("inventory") || is("music_manager"))
                skip();
            else if (is("episode"))
                valid = valid && Find(a, "cur_level");
            else if (is("diary") || is("guide") || is("intro")) {
                valid = valid && (is("diary")   ? IsInt(Find(a, "pages"))
                                  : is("guide") ? IsInt(Find(a, "page"))
                                                : Find(a, "full_watched") != nullptr);
                skip();
            } else
                valid = false;
        } else if (at == 2) {
            valid = valid && is("level");
        } else if (at == 3) {
            if (is("object"))
                valid = valid && Find(a, "name") && Find(a, "state") && Find(a, "time");
            else if (is("clues_list") || is("minigames") || is("text_layer"))
                skip();
            else if (is("inv_item_window"))
                valid = valid && Find(a, "item") && Find(a, "text");
            else
                valid = false;
        }
    }
    void End()
    {
        --depth;
        if (depth == skipBelow)
            skipBelow = -1;
        closed = closed || depth == 0;
    }
};

// The episode's scene states, built from expat's elements as the game's
// reader builds them.
struct SaveRead {
    std::map<std::wstring, std::unique_ptr<LevelState>> states;
    LevelState* level = nullptr;
    int list = 0; // 1 clues, 2 mini-games, 3 texts

    void Start(const char* name, const XML_Char** a)
    {
        auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
        if (is("level")) {
            auto state = std::make_unique<LevelState>();
            state->mLevelName = Text(a, "name");
            state->mCursorItem = Text(a, "cursor_item");
            level = state.get();
            states[state->mLevelName] = std::move(state);
        } else if (!level) {
            return;
        } else if (is("object")) {
            level->mObjects.push_back({Text(a, "name"), Text(a, "state"), Int(a, "time")});
        } else if (is("clues_list") || is("minigames") || is("text_layer")) {
            list = is("clues_list") ? 1 : is("minigames") ? 2 : 3;
        } else if (list == 1 && is("clue")) {
            level->mClues.push_back({Int(a, "amount"), Text(a, "name")});
        } else if (list == 2 && is("minigame")) {
            level->mMiniGames.push_back({Text(a, "specdata"), Int(a, "state"), Text(a, "name"), Text(a, "on_win")});
        } else if (list == 3 && is("text")) {
            level->mTexts.push_back({Text(a, "key"), Int(a, "delay")});
        } else if (is("inv_item_window")) {
            if (Find(a, "item"))
                level->mWindowItem = Text(a, "item");
            if (Find(a, "text"))
                level->mWindowText = Text(a, "text");
        }
    }
    void End(const char* name)
    {
        if (std::strcmp(name, "level") == 0)
            level = nullptr;
        else if (std::strcmp(name, "clues_list") == 0 || std::strcmp(name, "minigames") == 0 ||
                 std::strcmp(name, "text_layer") == 0)
            list = 0;
    }
};

// One pass of expat over the file with a handler's Start and End.
template <typename Handler>
void Parse(const std::string& path, Handler& handler)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Handler*>(data)->Start(name, attributes);
        },
        [](void* data, const XML_Char* name) {
            if constexpr (std::is_same_v<Handler, SaveRead>)
                static_cast<Handler*>(data)->End(name);
            else
                static_cast<Handler*>(data)->End();
        });
    Bench::ParseFileWithExpat(parser, path);
    XML_ParserFree(parser);
}

// The check, then, for a file that passes it, the read.
std::map<std::wstring, std::unique_ptr<LevelState>> ReadWithExpat(const std::string& path)
{
    SaveCheck check;
    Parse(path, check);
    if (!check.valid || !check.closed)
        return {};
    SaveRead read;
    Parse(path, read);
    return std::move(read.states);
}

} // namespace

BENCHMARK(BM_SaveEpisode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEpisode)->Unit(benchmark::kMillisecond);

JORL_FIGURE({"LoadEpisode", "Save read, 40 scenes x 100 objects (check + read)", "expat", 1.0, [](bool) {
    TheFolder();
    struct Sides {
        size_t ours = 0;
        std::map<std::wstring, std::unique_ptr<LevelState>> theirs;
    };
    auto sides = std::make_shared<Sides>();
    const std::string path = ProfileManager::GetInstance()->SaveFilePath();
    Bench::Work w;
    w.ours = [sides] {
        ProfileManager::GetInstance()->LoadGame();
        sides->ours = LevelManager::GetInstance()->mPendingStates.size();
    };
    w.anchor = [sides, path] { sides->theirs = ReadWithExpat(path); };
    w.check = [sides]() -> std::string {
        const auto& ours = LevelManager::GetInstance()->mPendingStates;
        if (ours.size() != size_t(kScenes))
            return "ours read " + std::to_string(ours.size()) + " scenes of " + std::to_string(kScenes);
        if (sides->theirs.size() != ours.size())
            return "expat read " + std::to_string(sides->theirs.size()) + " scenes";
        for (const auto& [name, state] : ours) {
            auto it = sides->theirs.find(name);
            if (it == sides->theirs.end() || !(*it->second == *state))
                return "the scene " + Jorl::WStringToUtf8(name) + " differs";
        }
        return {};
    };
    w.units = double(std::filesystem::file_size(path));
    w.unit = "MB/s";
    w.keep = sides;
    return w;
}});
