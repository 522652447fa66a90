/*
 * Reads and writes one scene's saved state as a "level" element of the save file. Write skips a
 * state that IsEmpty reports as holding nothing; otherwise it emits the head, the objects, three
 * list wrappers that are always present, and the optional window line. Read walks the tokens after
 * a level start tag until the matching end tag. It appends objects directly and replaces each list
 * from its wrapper through ReadList. Both sides use the same element and attribute names.
 */
#include "game/scene/LevelState.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"

using Jorl::XMLEscape;
using Jorl::AttributeInt;
using Jorl::AttributeText;
using Jorl::XMLToken;

namespace {

// True only for the end tag of the named element; a start tag of the same name never ends a loop.
bool IsEnd(const XMLToken& token, const std::wstring& name)
{
    return token.mType == XMLToken::TYPE_END && token.mValue == name;
}

// The children of a list element, up to its end tag; `each` gets every
// start tag of that name.
template <typename Each>
void ReadList(Jorl::XMLParser* parser, const wchar_t* list, const wchar_t* item, Each each)
{
    // Any token that is neither the list's end tag nor an item start tag is skipped. If the parser
    // runs out first, the loop just stops and `each` has seen what came before.
    XMLToken token;
    while (parser->NextToken(&token)) {
        if (IsEnd(token, list))
            return;
        if (token.mType == XMLToken::TYPE_START && token.mValue == item)
            each(token);
    }
}

} // namespace

// mLevelName and mWindowText are not checked: a state that only names its scene counts as empty,
// and window text without a window item counts for nothing.
bool LevelState::IsEmpty() const
{
    return mObjects.empty() && mClues.empty() && mMiniGames.empty() && mTexts.empty() && mCursorItem.empty() &&
           mWindowItem.empty();
}

void LevelState::Write(Jorl::XMLWriter& w, const LevelState& state)
{
    // Returns before any output, so an empty state leaves no element at all, not even an empty
    // "level" shell.
    if (state.IsEmpty())
        return;
    // cursor_item is added only when an item is held; the space before '>' stays either way.
    std::string head = "\t<level name=\"" + XMLEscape(state.mLevelName) + "\" ";
    if (!state.mCursorItem.empty())
        head += "cursor_item=\"" + XMLEscape(state.mCursorItem) + "\" ";
    w.Write(head + ">\n\n");
    // Lines are joined, not formatted: the formatter cuts long output, and
    // a value is written whole.
    for (const SavedObjectState& o : state.mObjects)
        w.Write("\t\t<object name=\"" + XMLEscape(o.mObjectName) + "\" state=\"" + XMLEscape(o.mStateName) +
                "\" time=\"" + std::to_string(o.mTime) + "\"/>\n");
    // The three wrappers are written even when their lists are empty. Read replaces a list
    // whenever it meets the wrapper, so an empty wrapper reads back as an empty list.
    w.Write("\n\t\t<clues_list>\n");
    for (const SavedClue& c : state.mClues)
        w.Write("\t\t\t<clue name=\"" + XMLEscape(c.mName) + "\" amount=\"" + std::to_string(c.mAmount) + "\" />\n");
    w.Write("\t\t</clues_list>\n\n\t\t<minigames>\n");
    for (const SavedMiniGame& m : state.mMiniGames)
        w.Write("\t\t\t<minigame name=\"" + XMLEscape(m.mName) + "\" state=\"" + std::to_string(m.mState) +
                "\" specdata=\"" + XMLEscape(m.mSpecData) + "\" on_win=\"" + XMLEscape(m.mOnWin) + "\" />\n");
    w.Write("\t\t</minigames>\n\n\t\t<text_layer>\n");
    for (const SavedText& t : state.mTexts)
        w.Write("\t\t\t<text key=\"" + XMLEscape(t.mKey) + "\" delay=\"" + std::to_string(t.mDelay) + "\" />\n");
    w.Write("\t\t</text_layer>\n\n");
    // Window text is written only together with an item, matching IsEmpty, which ignores the text
    // alone.
    if (!state.mWindowItem.empty())
        w.Write("\t\t<inv_item_window item=\"" + XMLEscape(state.mWindowItem) + "\" text=\"" +
                XMLEscape(state.mWindowText) + "\" />\n\n");
    w.Write("\t</level>\n\n");
}

void LevelState::Read(Jorl::XMLParser* parser, const XMLToken* start)
{
    if (!parser || !start)
        return;
    mLevelName = AttributeText(*start, L"name");
    mCursorItem = AttributeText(*start, L"cursor_item");
    // Copied from the start tag, so the loop stops at the end tag of whatever element it was
    // called on.
    const std::wstring endName = start->mValue;
    XMLToken token;
    while (parser->NextToken(&token)) {
        if (IsEnd(token, endName))
            return;
        // End tags, text and other tokens inside the element are passed over.
        if (token.mType != XMLToken::TYPE_START)
            continue;
        // Objects are appended rather than replaced, so reading into a state that already holds
        // objects keeps them too.
        if (token.mValue == L"object") {
            mObjects.push_back({AttributeText(token, L"name"), AttributeText(token, L"state"), AttributeInt(token, L"time")});
        } else if (token.mValue == L"clues_list") {
            // Filled in a local and moved in afterwards, so a second clues_list replaces the first
            // instead of adding to it.
            std::vector<SavedClue> clues;
            ReadList(parser, L"clues_list", L"clue",
                     [&](const XMLToken& t) { clues.push_back({AttributeInt(t, L"amount"), AttributeText(t, L"name")}); });
            mClues = std::move(clues);
        } else if (token.mValue == L"minigames") {
            // Brace order follows SavedMiniGame's fields: spec data, state, name, then on_win.
            std::vector<SavedMiniGame> games;
            ReadList(parser, L"minigames", L"minigame", [&](const XMLToken& t) {
                games.push_back({AttributeText(t, L"specdata"), AttributeInt(t, L"state"), AttributeText(t, L"name"), AttributeText(t, L"on_win")});
            });
            mMiniGames = std::move(games);
        } else if (token.mValue == L"text_layer") {
            std::vector<SavedText> texts;
            ReadList(parser, L"text_layer", L"text",
                     [&](const XMLToken& t) { texts.push_back({AttributeText(t, L"key"), AttributeInt(t, L"delay")}); });
            mTexts = std::move(texts);
        } else if (token.mValue == L"inv_item_window") {
            // Each attribute is taken only when present, so a missing one keeps the value the
            // state already had.
            if (Jorl::HasAttribute(&token, L"item"))
                mWindowItem = AttributeText(token, L"item");
            if (Jorl::HasAttribute(&token, L"text"))
                mWindowText = AttributeText(token, L"text");
        }
    }
}
