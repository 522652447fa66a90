// The level manager's part in the save file: the "episode" element and the
// saved states of scenes that are not loaded.
#include "engine/util/Format.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"

void LevelManager::WriteEpisode(Jorl::XMLWriter& writer)
{
    std::wstring current = !mNextLevelName.empty() ? mNextLevelName : mCurrentLevelName;
    if (current.empty())
        current = L"L01";
    writer.Write("<episode cur_level=\"" + Jorl::XMLEscape(current.substr(0, 255)) + "\">\n\n");
    // The loaded scenes' live states come with the scene's own writer; until
    // then their pending states stand for them.
    for (const auto& [name, state] : mPendingStates)
        LevelState::Write(writer, *state);
    writer.Write("</episode>\n\n");
}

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
        mPendingStates[name] = std::move(state);
    }
    // Without a saved scene the game would show nothing: the first scene.
    ChangeLevel(target.empty() ? std::wstring(L"L01") : target);
}

LevelState* LevelManager::FindLevelState(const std::wstring& name)
{
    auto it = mPendingStates.find(name);
    return it == mPendingStates.end() ? nullptr : it->second.get();
}

void LevelManager::SetPendingObjectState(const std::wstring& level, const std::wstring& object,
                                         const std::wstring& state)
{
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
