#pragma once
// The condition of a script `if`: a small tree whose inner elements are
// `not`, `and` and `or` and whose leaves test the game's state.
#include <memory>
#include <string>

class ScriptReader;

namespace Jorl {
class XMLParser;
struct XMLToken;
}

class ScriptCondition {
public:
    enum Code {
        kNone = 0,
        kNot = 1,
        kAnd = 2,
        kOr = 3,
        kObjectInState = 4,
        kItemOnCursor = 5,
        kItemInInventory = 6,
        kNoInvWindow = 7,
        kIsSoundPlaying = 8,
        kTutorialEnabled = 9,
    };

    // The code of an element name, 0 for a name that is not a condition.
    static int CodeFromName(const std::wstring& name);

    // Reads the element just started: its attributes or operands, then its
    // own end tag. Nothing without a parser or start tag.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start, int code);
    void Read(ScriptReader& reader, const Jorl::XMLToken& start, int code);
    // Both operands of `and` and `or` are always evaluated: the only side
    // effect, the loading of a scene by `object_in_state`, happens either way.
    bool Evaluate() const;

    int mCode = kNone;
    std::unique_ptr<ScriptCondition> mFirst;
    std::unique_ptr<ScriptCondition> mSecond;
    std::wstring mLevel, mObject, mState, mItem, mName;

private:
    // The next element as an operand; none when the next tag ends an element.
    static std::unique_ptr<ScriptCondition> ReadOperand(ScriptReader& reader);
};
