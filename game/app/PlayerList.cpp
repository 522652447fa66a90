#include "game/app/PlayerList.h"

#include "engine/platform/files/FileMove.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/PlayerEntries.h"

#include <algorithm>

using Jorl::XMLToken;

namespace {

// The attributes of a "player" element that the rule reads, in one walk
// over the token's attributes and without copying them; null when missing.
struct EntryAttributes {
    const std::wstring* mName = nullptr;
    const std::wstring* mNumber = nullptr;
    const std::wstring* mSound = nullptr;
    const std::wstring* mMusic = nullptr;
    const std::wstring* mExtras = nullptr;
    const std::wstring* mCursors = nullptr;

    explicit EntryAttributes(const XMLToken& token)
    {
        using Jorl::EqualsLiteral;
        for (const auto& [key, value] : token.mAttributes) {
            if (EqualsLiteral(key, L"name"))
                mName = &value;
            else if (EqualsLiteral(key, L"num"))
                mNumber = &value;
            else if (EqualsLiteral(key, L"sound"))
                mSound = &value;
            else if (EqualsLiteral(key, L"music"))
                mMusic = &value;
            else if (EqualsLiteral(key, L"extras_unlocked"))
                mExtras = &value;
            else if (EqualsLiteral(key, L"custom_cursors"))
                mCursors = &value;
        }
    }
};

// The attribute as an integer by the engine's rule (0 when it does not
// parse), or the fallback when it is missing.
int IntOr(const std::wstring* text, int fallback)
{
    int value = fallback;
    if (text)
        Jorl::WStringToInt(*text, &value);
    return value;
}

// One "player" element by the entry rules: kept (moved to the kept
// players) or left out with a line in the log. `named` is set when the
// element's name is the current one, whether the player is kept or not.
void ReadEntry(const XMLToken& token, const std::wstring& current, PlayerEntries& entries, bool* named)
{
    static const std::wstring kNone;
    const EntryAttributes attributes(token);
    const std::wstring& fullName = attributes.mName ? *attributes.mName : kNone;
    PlayerListEntry entry;
    entry.mName.assign(fullName, 0, std::min(fullName.size(), kMaxPlayerNameLength));
    *named = *named || SamePlayerName(entry.mName, current);
    if (entry.mName.size() < fullName.size())
        Jorl::OutputDebugString(Jorl::FormatString("Player list: a name of %zu characters is cut to %zu\n",
                                                   fullName.size(), entry.mName.size()));
    // A number that is missing or no integer is refused like one out of
    // range: as 0 it would take another player's save.
    bool inRange = false;
    entry.mNumber = -1;
    if (attributes.mNumber)
        ReadPlayerNumber(*attributes.mNumber, &entry.mNumber, &inRange);
    entry.mSound = IntOr(attributes.mSound, 50);
    entry.mMusic = IntOr(attributes.mMusic, 50);
    entry.mExtrasUnlocked = attributes.mExtras && *attributes.mExtras == L"true";
    entry.mCustomCursors = !attributes.mCursors || *attributes.mCursors == L"true";
    std::string why;
    if (!entries.Admit(entry, inRange, why))
        Jorl::OutputDebugString("Player list: " + why + "; the player is left out\n");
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
    if (!parser.NextToken(&token) || token.mType != XMLToken::TYPE_START ||
        !Jorl::EqualsLiteral(token.mValue, L"list") || !Jorl::HasAttribute(&token, L"cur") ||
        !Jorl::HasAttribute(&token, L"fullscreen"))
        return PlayerListRead::Damaged;
    list->mCurrent = CapPlayerName(Jorl::AttributeText(token, L"cur"));
    list->mWindowed = Jorl::AttributeText(token, L"fullscreen") == L"false";

    PlayerEntries entries(&list->mPlayers);
    // Whether any player, kept or not, has the current name.
    bool named = false;
    bool closed = false;
    while (!closed && parser.NextToken(&token)) {
        if (token.mType == XMLToken::TYPE_END && Jorl::EqualsLiteral(token.mValue, L"list")) {
            closed = true;
        } else if (token.mType == XMLToken::TYPE_START) {
            if (!Jorl::EqualsLiteral(token.mValue, L"player"))
                return PlayerListRead::Damaged;
            const size_t kept = list->mPlayers.size();
            ReadEntry(token, list->mCurrent, entries, &named);
            // Names are kept once: the first kept player of the current
            // name is the only one.
            if (list->mCurrentIndex < 0 && list->mPlayers.size() > kept &&
                SamePlayerName(list->mPlayers.back().mName, list->mCurrent))
                list->mCurrentIndex = int(kept);
        }
    }
    if (!closed || parser.HasFailed() || !named)
        return PlayerListRead::Damaged;

    if (list->mCurrentIndex < 0 && !list->mPlayers.empty())
        list->mCurrentIndex = 0;
    return PlayerListRead::Read;
}
