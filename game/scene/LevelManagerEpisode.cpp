// The level manager's part in the save file: the "episode" element and the
// saved states of scenes that are not loaded.
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"
#include "game/scene/SceneFile.h"

void LevelManager::WriteEpisode(Jorl::XMLWriter& writer)
{
    std::wstring current = GetCurrentLevelName();
    if (!mNextLevelName.empty())
        current = mNextLevelName;
    if (current.empty())
        current = L"L01";
    writer.Write("<episode cur_level=\"" + Jorl::XMLEscape(current.substr(0, 255)) + "\">\n\n");
    // A loaded scene writes its live state, which replaces its pending one;
    // one under way is written once its load has ended. An unloaded scene
    // writes the state it went with in its place among them.
    {
        std::unique_lock<std::mutex> lock(mLock);
        WaitForLoads(lock);
        auto unloaded = mUnloadedLive.begin();
        auto writeUnloadedBefore = [&](const std::wstring* name) {
            for (; unloaded != mUnloadedLive.end() && (!name || *unloaded < *name); ++unloaded)
                if (auto it = mPendingStates.find(*unloaded); it != mPendingStates.end())
                    LevelState::Write(writer, *it->second);
        };
        for (const auto& [name, level] : mLevels) {
            writeUnloadedBefore(&name);
            level->WriteState(writer);
            mPendingStates.erase(name);
        }
        writeUnloadedBefore(nullptr);
        for (const auto& [name, state] : mPendingStates)
            if (!mUnloadedLive.count(name))
                LevelState::Write(writer, *state);
    }
    writer.Write("</episode>\n\n");
}

namespace {

// A name from a save as the log shows it: printable ASCII, the rest as '?'.
std::string Shown(const std::wstring& name)
{
    std::string shown;
    for (size_t i = 0; i < name.size() && i < 64; ++i)
        shown += name[i] >= 0x20 && name[i] < 0x7F ? char(name[i]) : '?';
    return name.size() > 64 ? shown + "..." : shown;
}

} // namespace

void LevelManager::ReadEpisode(Jorl::XMLParser* parser, const Jorl::XMLToken* start)
{
    if (!parser || !start)
        return;
    auto cur = start->mAttributes.find(L"cur_level");
    std::wstring target = cur == start->mAttributes.end() ? std::wstring() : cur->second;
    Jorl::XMLToken token;
    while (parser->NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"episode")
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"level")
            continue;
        auto state = std::make_unique<LevelState>();
        state->Read(parser, &token);
        std::wstring name = state->mLevelName;
        // A scene name is never a path: the state of a scene the game does
        // not have is left out.
        if (!IsSceneName(name)) {
            Jorl::OutputDebugString("Save: a saved state names no scene of the game (\"" + Shown(name) +
                                    "\"); it is left out\n");
            continue;
        }
        std::unique_lock<std::mutex> lock(mLock);
        WaitForLoads(lock);
        mPendingStates[name] = std::move(state);
    }
    ApplyPendingStates();
    // Without a saved scene of the game's own the game would show nothing,
    // or read a file outside its scenes: the first scene.
    if (!IsSceneName(target)) {
        Jorl::OutputDebugString("Save: the scene to go back to is no scene of the game (\"" + Shown(target) +
                                "\"); the game goes on from the first scene\n");
        target = L"L01";
    }
    ChangeLevel(target);
}

void LevelManager::ApplyPendingStates()
{
    // Taken out under the lock, applied without it: applying makes the saved
    // mini-games, which look states up.
    std::vector<std::pair<Level*, std::unique_ptr<LevelState>>> taken;
    {
        std::unique_lock<std::mutex> lock(mLock);
        WaitForLoads(lock);
        for (const auto& [name, level] : mLevels)
            if (std::unique_ptr<LevelState> state = TakePendingState(name))
                taken.emplace_back(level.get(), std::move(state));
    }
    for (auto& [level, state] : taken)
        state->ApplyTo(*level);
}

std::unique_ptr<LevelState> LevelManager::TakePendingState(const std::wstring& name)
{
    auto it = mPendingStates.find(name);
    if (it == mPendingStates.end())
        return nullptr;
    std::unique_ptr<LevelState> state = std::move(it->second);
    mPendingStates.erase(it);
    return state;
}

LevelState* LevelManager::FindLevelState(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mPendingStates.find(name);
    return it == mPendingStates.end() ? nullptr : it->second.get();
}

void LevelManager::SetPendingObjectState(const std::wstring& level, const std::wstring& object,
                                         const std::wstring& state)
{
    std::lock_guard<std::mutex> lock(mLock);
    std::unique_ptr<LevelState>& pending = mPendingStates[level];
    if (!pending) {
        pending = std::make_unique<LevelState>();
        pending->mLevelName = level;
    }
    auto& objects = pending->mObjects;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->mObjectName == object) {
            objects.erase(it);
            break;
        }
    }
    objects.push_back({object, state, 0});
}
