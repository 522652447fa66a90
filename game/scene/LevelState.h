#pragma once
// What the player changed in one scene, kept while the scene is not
// loaded and written into the save file's "episode" element: the objects'
// states and times, the clue pieces found, the scene's mini-games with
// their own data, the texts still queued, the item held on the cursor and
// the open found-item window.
#include <string>
#include <vector>

class Level;
class MiniGameBase;
namespace Jorl {
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

struct SavedObjectState {
    std::wstring mObjectName;
    std::wstring mStateName;
    int mTime = 0; // milliseconds spent in the state
    bool operator==(const SavedObjectState&) const = default;
};

struct SavedClue {
    int mAmount = 0; // pieces found
    std::wstring mName;
    bool operator==(const SavedClue&) const = default;
};

struct SavedText {
    std::wstring mKey;
    int mDelay = 0; // milliseconds; negative: waits for a press
    bool operator==(const SavedText&) const = default;
};

struct SavedMiniGame {
    std::wstring mSpecData;
    int mState = 0; // the mini-game's state as saved (its kClosed to kClosing)
    std::wstring mName;
    std::wstring mOnWin;
    bool operator==(const SavedMiniGame&) const = default;
};

class LevelState {
public:
    // Writes one "level" element. Nothing is written for a state holding
    // nothing at all; a held item, a waiting text or an open window is
    // enough to write it, so that none of them is lost.
    static void Write(Jorl::XMLWriter& writer, const LevelState& state);
    // Reads one "level" element, the parser just after its start tag, up
    // to its end tag.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
    // True when Write would write nothing.
    bool IsEmpty() const;

    // The live state of a scene (LevelStateLive.cpp).
    static LevelState Capture(const Level& level);
    // Puts the state back into a newly loaded scene, using up the objects,
    // clues and texts; the mini-games' entries are used up as they are
    // made. What plays a sound or sets the cursor is done on the main
    // thread.
    void ApplyTo(Level& level);
    // Gives a newly made mini-game its saved data, and drops that entry.
    void RestoreMiniGame(MiniGameBase* game);

    std::wstring mCursorItem;
    std::wstring mLevelName;
    std::vector<SavedObjectState> mObjects;
    std::vector<SavedClue> mClues;
    std::vector<SavedMiniGame> mMiniGames;
    std::vector<SavedText> mTexts;
    std::wstring mWindowItem;
    std::wstring mWindowText;

    bool operator==(const LevelState&) const = default;
};
