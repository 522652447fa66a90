#include "game/app/PlayerList.h"

#include "engine/platform/files/FileMove.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"
#include "engine/xml/XMLParser.h"
#include "game/app/PlayerEntries.h"

#include <algorithm>

using Jorl::XMLToken;

namespace {

// One "player" element by the entry rules; false when it is left out.
bool ReadEntry(const XMLToken& token, PlayerEntries& entries, PlayerListEntry* entry, std::wstring* nameKey)
{
    const std::wstring& fullName = Jorl::AttributeText(token, L"name");
    entry->mName = CapPlayerName(fullName);
    *nameKey = PlayerNameKey(entry->mName);
    if (entry->mName.size() < fullName.size())
        Jorl::OutputDebugString(Jorl::FormatString("Player list: a name of %zu characters is cut to %zu\n",
                                                   fullName.size(), entry->mName.size()));
    // A number that is missing or no integer is refused like one out of
    // range: as 0 it would take another player's save.
    bool inRange = false;
    entry->mNumber = -1;
    auto num = token.mAttributes.find(L"num");
    if (num != token.mAttributes.end())
        ReadPlayerNumber(num->second, &entry->mNumber, &inRange);
    std::string why;
    if (!entries.Admit(entry->mName, entry->mNumber, inRange, why)) {
        Jorl::OutputDebugString("Player list: " + why + "; the player is left out\n");
        return false;
    }
    entry->mSound = Jorl::AttributeInt(token, L"sound", 50);
    entry->mMusic = Jorl::AttributeInt(token, L"music", 50);
    entry->mExtrasUnlocked = Jorl::AttributeText(token, L"extras_unlocked") == L"true";
    entry->mCustomCursors = Jorl::AttributeText(token, L"custom_cursors", L"true") == L"true";
    return true;
}

} // namespace

PlayerListRead ReadPlayerList(const std::string& path, PlayerList* list)
{
    *list = PlayerList();
    if (!Jorl::Platform::EntryExists(path))
        return PlayerListRead::Missing;
    Jorl::XMLParser parser;
    if (!parser.Open(path))
        return PlayerListRead::Damaged;

    XMLToken token;
    if (!parser.NextToken(&token) || token.mType != XMLToken::TYPE_START || token.mValue != L"list" ||
        !Jorl::HasAttribute(&token, L"cur") || !Jorl::HasAttribute(&token, L"fullscreen"))
        return PlayerListRead::Damaged;
    list->mCurrent = CapPlayerName(Jorl::AttributeText(token, L"cur"));
    list->mWindowed = Jorl::AttributeText(token, L"fullscreen") == L"false";

    PlayerEntries entries;
    std::vector<std::wstring> keys; // of every player, kept or not
    bool closed = false;
    while (!closed && parser.NextToken(&token)) {
        if (token.mType == XMLToken::TYPE_END && token.mValue == L"list") {
            closed = true;
        } else if (token.mType == XMLToken::TYPE_START) {
            if (token.mValue != L"player")
                return PlayerListRead::Damaged;
            PlayerListEntry entry;
            keys.emplace_back();
            if (ReadEntry(token, entries, &entry, &keys.back()))
                list->mPlayers.push_back(std::move(entry));
        }
    }
    const std::wstring currentKey = PlayerNameKey(list->mCurrent);
    if (!closed || parser.HasFailed() || std::find(keys.begin(), keys.end(), currentKey) == keys.end())
        return PlayerListRead::Damaged;

    for (size_t i = 0; i < list->mPlayers.size() && list->mCurrentIndex < 0; ++i)
        if (PlayerNameKey(list->mPlayers[i].mName) == currentKey)
            list->mCurrentIndex = int(i);
    if (list->mCurrentIndex < 0 && !list->mPlayers.empty())
        list->mCurrentIndex = 0;
    return PlayerListRead::Read;
}
